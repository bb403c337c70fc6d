// The system-wide "a screen saver runs" flag without a window system: kept
// here, off at start, for tests to read. Headless backend only.
#include "../common/backend.h"
#include "platform/testing/ScreenSaverFlag.h"
#include "state.h"

using platform::headless::Backend;

void platform::backend::SetScreenSaverRunning(bool on) { Backend().screenSaverRunning = on; }

bool platform::testing::ScreenSaverRunning() { return Backend().screenSaverRunning; }
