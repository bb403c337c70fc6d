// The display's power on X11: where the server has DPMS, its state is asked
// once a second from the loop's own timer while a handler listens, and
// reported to the screen. X11 backend only; no Xlib here (it names a type Screen).
#include "../common/backend.h"
#include "display_power.h"
#include "dpms_query.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace {

// DPMS sends no event when the power changes: it is asked this often.
constexpr unsigned PollInterval = 1000;

void Report() {
    platform::x11::DpmsState state;
    // No answer: the last report stands.
    if (platform::x11::ReadDpms(state)) Screen->DisplayPowerReported(platform::x11::DisplayShows(state));
}

}  // namespace

bool platform::x11::DisplayShows(const DpmsState& state) { return !state.enabled || state.level == DpmsLevel::On; }

namespace platform::backend {

const char* WatchDisplayPower() {
    TTimer*& poll = platform::x11::DisplayPower().poll;
    if (poll) return "DPMS";
    if (!platform::x11::DpmsAvailable()) return "none";
    Report();
    poll = new TTimer(nullptr);
    try {
        poll->SetInterval(PollInterval);
        // Nobody listening (no pause): no round trip; the next listener has
        // the state within a second.
        poll->SetOnTimer([](TObject*) {
            if (Screen->OnDisplayPowerChange) Report();
        });
    } catch (const EOutOfResources&) {
        StopDisplayPower();
        return "none";
    }
    return "DPMS";
}

void StopDisplayPower() {
    TTimer*& poll = platform::x11::DisplayPower().poll;
    delete poll;
    poll = nullptr;
}

}  // namespace platform::backend
