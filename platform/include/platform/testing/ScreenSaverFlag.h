// The system-wide "a screen saver runs" flag on the headless backend, which
// keeps it as real state (off at start) for tests to read. Headless backend only.
#pragma once

namespace platform::testing {

// What the program last set with Application->SetScreenSaverRunning.
bool ScreenSaverRunning();

}  // namespace platform::testing
