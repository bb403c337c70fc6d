// The Win32 backend's one state (state.h). Win32 backend only.
#include "state.h"

namespace platform::win32 {

State& Backend() {
    static State* const state = new State;
    return *state;
}

}  // namespace platform::win32
