// Monitors without a window system: the list the tests set, one monitor of
// 1280 x 800 at first. Headless backend only.
#include <algorithm>

#include "../common/backend.h"
#include "platform/testing/Monitors.h"
#include "state.h"

using platform::headless::Backend;

std::vector<TMonitor> platform::backend::Monitors() { return Backend().monitors; }

void platform::testing::SetMonitors(const std::vector<TMonitor>& monitors) {
    std::vector<TMonitor> sorted = monitors;
    // The primary first, as the system reports them.
    std::stable_partition(sorted.begin(), sorted.end(), [](const TMonitor& m) { return m.Primary; });
    Backend().monitors = sorted;
    Screen->DisplayChanged();
}
