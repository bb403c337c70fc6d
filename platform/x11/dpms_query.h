// What the X server's DPMS extension says of the display's power: whether it
// can say anything, and its state now. X11 backend only; no Xlib in this header.
#pragma once

namespace platform::x11 {

// The monitor's power levels, as DPMS names them.
enum class DpmsLevel { On, Standby, Suspend, Off };

struct DpmsState {
    bool enabled = false;  // the server manages the power (xset +dpms)
    DpmsLevel level = DpmsLevel::On;
};

// Whether the display shows anything in that state: standby, suspend and
// off all count as off; a server that manages no power keeps it on.
bool DisplayShows(const DpmsState& state);

// dpms_query.cpp defines these two and nothing else: a test links its own in
// their place, with a server of its own making.
// Whether the server of the program's connection has DPMS and a screen whose
// power it can switch. One round trip or two; false without a connection.
bool DpmsAvailable();
// The state now, in one round trip; false (and `state` untouched) when the
// server did not answer or answered with an error.
bool ReadDpms(DpmsState& state);

}  // namespace platform::x11
