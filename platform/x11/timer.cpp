// The message loop on X: one wait on the display's connection and the signal
// pipe, with the next timer's due time as its deadline (posix/socket_loop.h).
// X events are handed to the forms, due timers tick (never while the server
// may still read a frame's pixels), then invalidated images are painted.
// X11 backend only.
#include <chrono>

#include "../common/backend.h"
#include "../posix/socket_loop.h"
#include "display.h"
#include "form_windows.h"
#include "state.h"
#include "window_image.h"

using platform::posix::Clock;

namespace {

// How long a frame's pixels are kept from the next frame when the server
// never says it has read them.
constexpr auto kPutPatience = std::chrono::milliseconds(250);

void HandleXEvents() {
    Display* dpy = platform::x11::Connection();
    if (!dpy) return;
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == platform::x11::ShmCompletionEvent()) platform::x11::WindowImage::PutCompleted();
        else platform::x11::DispatchEvent(event);
    }
}

// Whether the frame bitmaps may be written: the server has read the last put.
bool PixelsFree(Clock::time_point now) {
    platform::x11::State& s = platform::x11::Backend();
    if (!platform::x11::WindowImage::PutPending()) {
        s.putWaiting = false;
        return true;
    }
    if (!s.putWaiting) {
        s.putWaiting = true;
        s.putSince = now;
    }
    if (now - s.putSince < kPutPatience) return false;
    platform::x11::WindowImage::ForgetPendingPuts();
    s.putWaiting = false;
    return true;
}

bool EndRequested() { return platform::posix::EndRequested(platform::x11::MustEnd); }

// One round: events, due timers, paints. Returns without waiting. Neither
// a new frame nor a repaint (after Expose) touches the pixels while the
// server may still be reading the last put.
void OneRound() {
    HandleXEvents();
    if (EndRequested()) return;
    if (!PixelsFree(Clock::now())) return;
    platform::posix::FireDueTimers();
    if (EndRequested()) return;
    platform::x11::PaintInvalidatedForms();
}

}  // namespace

namespace platform::backend {

void ProcessMessages() { OneRound(); }

void HandleMessage() {
    if (platform::posix::QuitPosted()) return;
    OneRound();
    if (platform::posix::QuitPosted()) return;
    Display* dpy = platform::x11::Connection();
    if (dpy && XPending(dpy) > 0) return;  // events came while painting

    // Sleep until an event, a signal, or the next thing that falls due.
    const auto now = Clock::now();
    Clock::time_point wake = platform::posix::NextTimerDue();
    // A due tick or a repaint waits for the server's word that it has read
    // the last frame (the event wakes the poll), but not for ever.
    if (platform::x11::WindowImage::PutPending()) {
        const platform::x11::State& s = platform::x11::Backend();
        const auto patience = (s.putWaiting ? s.putSince : now) + kPutPatience;
        if (wake <= now) wake = patience;
        else if (platform::x11::FormsInvalidated()) wake = std::min(wake, patience);
    }
    platform::posix::WaitForInput(dpy ? ConnectionNumber(dpy) : -1, wake);
}

}  // namespace platform::backend
