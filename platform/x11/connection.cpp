// The portable calls behind which the Linux program reaches X: the display
// opened by Application->Initialize and the exit code. X11 backend only.
#include "../common/backend.h"
#include "display.h"

namespace platform::backend {

void ConnectDisplay() { platform::x11::OpenDisplay(); }
int ExitCode() { return platform::x11::ExitCode(); }
// XScreenSaver starts and ends the saver itself: there is no flag to set.
void SetScreenSaverRunning(bool) {}

}  // namespace platform::backend
