// The window system's connection on Windows: every process has one from its
// start, so there is nothing to open. Win32 backend only.
#include "../common/backend.h"

namespace platform::backend {

void ConnectDisplay() {}
int ExitCode() { return 0; }

}  // namespace platform::backend
