// The window system's connection where there is no window system: nothing to
// open, and nothing that can fail under the program. Headless backend only.
#include "../common/backend.h"

namespace platform::backend {

void ConnectDisplay() {}
int ExitCode() { return 0; }

}  // namespace platform::backend
