// The system-wide "a screen saver runs" flag without a window system: kept
// here, off at start, for tests to read. Headless backend only.
#include <atomic>

#include "../common/backend.h"
#include "platform/testing/ScreenSaverFlag.h"

namespace {
std::atomic<bool> running{false};
}  // namespace

void platform::backend::SetScreenSaverRunning(bool on) { running = on; }

bool platform::testing::ScreenSaverRunning() { return running; }
