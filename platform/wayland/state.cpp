// The Wayland backend's one state (state.h), and the hub's way to its
// globals. Wayland backend only.
#include "state.h"

namespace platform::wayland {

State& Backend() {
    static State* const state = new State;
    return *state;
}

Globals& Wl() { return Backend().connection.globals; }

}  // namespace platform::wayland
