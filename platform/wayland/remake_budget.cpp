// The budget of a closed layer surface's new surfaces: a few within a window
// of time. Portable: no Wayland header.
#include "remake_budget.h"

#include <algorithm>

namespace platform::wayland {

bool RemakeBudget::Allow(Clock::time_point now) {
    FRemade.erase(std::remove_if(FRemade.begin(), FRemade.end(), [&](Clock::time_point t) { return now - t >= kWindow; }),
                  FRemade.end());
    if (static_cast<int>(FRemade.size()) >= kRemakes) return false;
    FRemade.push_back(now);
    return true;
}

}  // namespace platform::wayland
