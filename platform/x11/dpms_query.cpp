// The DPMS requests of the display's power, through libXext, their errors
// trapped by request. X11 backend only; names no platform Screen (Xlib has one).
#include "dpms_query.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include "display.h"

namespace platform::x11 {

bool DpmsAvailable() {
    Display* dpy = Connection();
    if (!dpy) return false;
    ErrorTrap trap;
    int eventBase = 0, errorBase = 0;
    const bool present = DPMSQueryExtension(dpy, &eventBase, &errorBase) && DPMSCapable(dpy);
    return trap.Sync() == 0 && present;
}

bool ReadDpms(DpmsState& state) {
    Display* dpy = Connection();
    if (!dpy) return false;
    ErrorTrap trap;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // The reply (or the error that takes its place) ends the request: the
    // trap has seen its error by then, with no second round trip.
    const Status ok = DPMSInfo(dpy, &level, &enabled);
    if (!ok || trap.ErrorSoFar()) return false;
    state.enabled = enabled != False;
    switch (level) {
        case DPMSModeStandby: state.level = DpmsLevel::Standby; break;
        case DPMSModeSuspend: state.level = DpmsLevel::Suspend; break;
        case DPMSModeOff: state.level = DpmsLevel::Off; break;
        default: state.level = DpmsLevel::On; break;
    }
    return true;
}

}  // namespace platform::x11
