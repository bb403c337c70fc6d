// The X11 backend's one state (state.h). X11 backend only.
#include "state.h"

namespace platform::x11 {

State& Backend() {
    static State* const state = new State;
    return *state;
}

DisplayPowerState& DisplayPower() { return Backend().displayPower; }

}  // namespace platform::x11
