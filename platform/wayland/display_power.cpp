// The display's power on Wayland: no protocol tells a client that an output
// was switched off. None is needed for the pause: the compositor sends no
// frame callback to a surface on an output that is off, and the loop draws
// only after one. Wayland backend only.
#include "../common/backend.h"

namespace platform::backend {

const char* WatchDisplayPower() { return "none"; }
void StopDisplayPower() {}

}  // namespace platform::backend
