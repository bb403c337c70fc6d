// What can be seen without a window system: every form, unless a test has
// said why it cannot be; and the watches on forms, told of every such word
// at once. Headless backend only.
#include <algorithm>
#include <map>
#include <vector>

#include "../common/backend.h"
#include "platform/SeenWatch.h"
#include "platform/testing/Visibility.h"
#include "state.h"

namespace platform::headless {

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
    static std::vector<FormWatch*>& Watches() { return Backend().watches; }
    const TForm* FForm;
    std::function<void()> FChanged;
};

}  // namespace platform::headless

using platform::headless::Backend;

bool platform::backend::FormSeen(const TForm* form) {
    const auto& unseen = Backend().unseen;
    const auto it = unseen.find(form);
    return it == unseen.end() || it->second == platform::testing::Unseen::None;
}

void platform::testing::SetFormUnseen(const TForm* form, Unseen reason) {
    auto& unseen = Backend().unseen;
    if (reason == Unseen::None) unseen.erase(form);
    else unseen[form] = reason;
    platform::headless::FormWatch::Report(form);
}

std::unique_ptr<platform::SeenWatch> platform::WatchSeen(const TForm* form, std::function<void()> changed) {
    return std::make_unique<platform::headless::FormWatch>(form, std::move(changed));
}
