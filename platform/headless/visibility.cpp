// What can be seen without a window system: every form, unless a test has
// said why it cannot be; and the watches on forms, told of every such word
// at once. Headless backend only.
#include <algorithm>
#include <map>
#include <vector>

#include "../common/backend.h"
#include "platform/SeenWatch.h"
#include "platform/testing/Visibility.h"

namespace {

std::map<const TForm*, platform::testing::Unseen>& Reasons() {
    static auto* reasons = new std::map<const TForm*, platform::testing::Unseen>;
    return *reasons;
}

class FormWatch final : public platform::SeenWatch {
public:
    FormWatch(const TForm* form, std::function<void()> changed) : FForm(form), FChanged(std::move(changed)) {
        Watches().push_back(this);
    }
    ~FormWatch() override {
        auto& all = Watches();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // Tells every watch on `form`; a watch may end (and others begin) meanwhile.
    static void Report(const TForm* form) {
        const std::vector<FormWatch*> now = Watches();
        for (FormWatch* watch : now) {
            const auto& all = Watches();
            if (std::find(all.begin(), all.end(), watch) != all.end() && watch->FForm == form) watch->FChanged();
        }
    }

private:
    static std::vector<FormWatch*>& Watches() {
        static auto* watches = new std::vector<FormWatch*>;
        return *watches;
    }
    const TForm* FForm;
    std::function<void()> FChanged;
};

}  // namespace

bool platform::backend::FormSeen(const TForm* form) {
    const auto it = Reasons().find(form);
    return it == Reasons().end() || it->second == platform::testing::Unseen::None;
}

void platform::testing::SetFormUnseen(const TForm* form, Unseen reason) {
    if (reason == Unseen::None) Reasons().erase(form);
    else Reasons()[form] = reason;
    FormWatch::Report(form);
}

std::unique_ptr<platform::SeenWatch> platform::WatchSeen(const TForm* form, std::function<void()> changed) {
    return std::make_unique<FormWatch>(form, std::move(changed));
}
