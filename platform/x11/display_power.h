// The display-power watch's part of the X11 backend's state, in a header
// without Xlib: display_power.cpp cannot see Xlib, which names a type Screen.
// X11 backend only.
#pragma once

class TTimer;

namespace platform::x11 {

struct DisplayPowerState {
    // Asks DPMS once a second, from WatchDisplayPower until StopDisplayPower.
    TTimer* poll = nullptr;
};

// The part of the backend's state (state.h) that holds it.
DisplayPowerState& DisplayPower();

}  // namespace platform::x11
