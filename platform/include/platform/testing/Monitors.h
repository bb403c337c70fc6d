// The monitors of the headless backend, which keeps them as real state (one
// of 1280 x 800 until told otherwise), and a change of them as the system
// would report it. Headless backend only: Windows reports its own monitors.
#pragma once

#include <vector>

#include "platform/Screen.h"

namespace platform::testing {

// Replaces the monitors (the primary one must be among them) and reports the
// change: Screen->OnDisplayChange runs, as after the system's notice.
void SetMonitors(const std::vector<TMonitor>& monitors);

}  // namespace platform::testing
