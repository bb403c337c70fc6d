// The display's power: not reported yet on this backend, so the display
// counts as on throughout. Win32 backend only.
#include "../common/backend.h"

namespace platform::backend {

const char* WatchDisplayPower() { return "none"; }
void StopDisplayPower() {}

}  // namespace platform::backend
