// What can be seen without a window system: every form, unless a test has
// said why it cannot be. Headless backend only.
#include <map>

#include "../common/backend.h"
#include "platform/testing/Visibility.h"

namespace {

std::map<const TForm*, platform::testing::Unseen>& Reasons() {
    static auto* reasons = new std::map<const TForm*, platform::testing::Unseen>;
    return *reasons;
}

}  // namespace

bool platform::backend::FormSeen(const TForm* form) {
    const auto it = Reasons().find(form);
    return it == Reasons().end() || it->second == platform::testing::Unseen::None;
}

void platform::testing::SetFormUnseen(const TForm* form, Unseen reason) {
    if (reason == Unseen::None) Reasons().erase(form);
    else Reasons()[form] = reason;
}
