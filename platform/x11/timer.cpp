// Timers and the message loop on X: one poll on the display's connection and
// the signal pipe, with the next timer's due time as its deadline. X events
// are handed to the forms, due timers tick (never while the server may still
// read a frame's pixels), then invalidated images are painted. A tick that
// falls due while its timer is late is not repeated. X11 backend only.
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../common/backend.h"
#include "display.h"
#include "form_windows.h"
#include "platform/Application.h"
#include "window_image.h"

using Clock = std::chrono::steady_clock;

struct TTimer::Native {
    TTimer* timer;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

namespace {

// The timers of the program; the loop runs on the main thread only. Never
// freed, so components destroyed at process exit can still disarm.
std::vector<TTimer::Native*>& armedTimers = *new std::vector<TTimer::Native*>;
bool quitPosted = false;
// How long a frame's pixels are kept from the next frame when the server
// never says it has read them.
constexpr auto kPutPatience = std::chrono::milliseconds(250);
Clock::time_point putSince;
bool putWaiting = false;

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
    if (!platform::x11::WindowImage::PutPending()) {
        putWaiting = false;
        return true;
    }
    if (!putWaiting) {
        putWaiting = true;
        putSince = now;
    }
    if (now - putSince < kPutPatience) return false;
    platform::x11::WindowImage::ForgetPendingPuts();
    putWaiting = false;
    return true;
}

// Fires every timer that is due now, once each.
void FireDueTimers() {
    const auto now = Clock::now();
    std::vector<TTimer*> due;
    for (TTimer::Native* t : armedTimers) {
        if (t->due <= now) {
            due.push_back(t->timer);
            t->due += t->interval;
            if (t->due <= now) t->due = now + t->interval;
        }
    }
    for (TTimer* timer : due) {
        // A handler may have disarmed or destroyed a later timer of this round.
        const bool stillArmed = std::any_of(armedTimers.begin(), armedTimers.end(),
                                            [&](TTimer::Native* t) { return t->timer == timer; });
        if (stillArmed) timer->Tick();
    }
}

bool EndRequested() {
    platform::x11::DrainSignalPipe();
    if (!platform::x11::MustEnd()) return false;
    Application->Terminate();
    return true;
}

// One round: events, due timers, paints. Returns without waiting. Neither
// a new frame nor a repaint (after Expose) touches the pixels while the
// server may still be reading the last put.
void OneRound() {
    HandleXEvents();
    if (EndRequested()) return;
    if (!PixelsFree(Clock::now())) return;
    FireDueTimers();
    if (EndRequested()) return;
    platform::x11::PaintInvalidatedForms();
}

}  // namespace

namespace platform::backend {

bool ArmTimer(TTimer* timer, TTimer::Native*& native, unsigned interval) {
    const std::chrono::milliseconds period(interval);
    native = new TTimer::Native{timer, period, Clock::now() + period};
    armedTimers.push_back(native);
    return true;
}

void DisarmTimer(TTimer::Native*& native) {
    if (!native) return;
    armedTimers.erase(std::remove(armedTimers.begin(), armedTimers.end(), native), armedTimers.end());
    delete native;
    native = nullptr;
}

void ProcessMessages() { OneRound(); }

void HandleMessage() {
    if (quitPosted) return;
    OneRound();
    if (quitPosted) return;
    Display* dpy = platform::x11::Connection();
    if (dpy && XPending(dpy) > 0) return;  // events came while painting

    // Sleep until an event, a signal, or the next thing that falls due.
    const auto now = Clock::now();
    Clock::time_point wake = Clock::time_point::max();
    for (TTimer::Native* t : armedTimers) wake = std::min(wake, t->due);
    // A due tick or a repaint waits for the server's word that it has read
    // the last frame (the event wakes the poll), but not for ever.
    if (platform::x11::WindowImage::PutPending()) {
        const auto patience = (putWaiting ? putSince : now) + kPutPatience;
        if (wake <= now) wake = patience;
        else if (platform::x11::FormsInvalidated()) wake = std::min(wake, patience);
    }
    pollfd fds[2] = {{platform::x11::SignalPipe(), POLLIN, 0}, {dpy ? ConnectionNumber(dpy) : -1, POLLIN, 0}};
    timespec timeout{};
    timespec* limit = nullptr;
    if (wake != Clock::time_point::max()) {
        const auto wait = std::max(Clock::duration::zero(), wake - now);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
        timeout.tv_nsec = static_cast<long>(ns % 1000000000);
        limit = &timeout;
    }
    ::ppoll(fds, 2, limit, nullptr);
}

void PostQuit() { quitPosted = true; }

}  // namespace platform::backend
