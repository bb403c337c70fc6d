// The display's power without a window system: on, until a test reports it
// switched off. Headless backend only.
#include "../common/backend.h"
#include "platform/Screen.h"
#include "platform/testing/DisplayPower.h"

namespace platform::backend {

const char* WatchDisplayPower() { return "test reports"; }
void StopDisplayPower() {}

}  // namespace platform::backend

void platform::testing::SetDisplayPower(bool on) { Screen->DisplayPowerReported(on); }
