// The display's power on the headless backend, which keeps it as real state
// (on until told otherwise) that tests set as the system would report it.
// Headless backend only.
#pragma once

namespace platform::testing {

// Reports the display switched off (false) or on (true), as the system's
// notice would: Screen->DisplayOn changes and OnDisplayPowerChange runs.
void SetDisplayPower(bool on);

}  // namespace platform::testing
