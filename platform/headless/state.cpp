// The headless backend's one state (state.h).
// Headless backend only.
#include "state.h"

namespace platform::headless {

State& Backend() {
    static State* const state = new State;
    return *state;
}

}  // namespace platform::headless
