// Timers and the message loop on Wayland: one poll on the compositor's socket
// and the signal pipe, with the next timer's due time as its deadline while
// some surface wants a frame, and no deadline while none does (a hidden
// saver wakes for nothing). Events are dispatched, due timers tick, then
// invalidated images are committed. A tick that falls due while its timer is
// late is not repeated. Wayland backend only.
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "../common/backend.h"
#include "connection.h"
#include "platform/Application.h"

using Clock = std::chrono::steady_clock;

struct TTimer::Native {
    TTimer* timer;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

namespace {

using platform::wayland::Wl;

// The timers of the program; the loop runs on the main thread only. Never
// freed, so components destroyed at process exit can still disarm.
std::vector<TTimer::Native*>& armedTimers = *new std::vector<TTimer::Native*>;
bool quitPosted = false;

void DispatchPending() {
    wl_display* d = Wl().display;
    if (d && wl_display_dispatch_pending(d) < 0) platform::wayland::ConnectionFailed();
}

void Flush() {
    wl_display* d = Wl().display;
    if (d && wl_display_flush(d) < 0 && errno != EAGAIN) platform::wayland::ConnectionFailed();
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
    platform::wayland::DrainSignalPipe();
    if (!platform::wayland::MustEnd()) return false;
    Application->Terminate();
    return true;
}

// One round: events, due timers (only while a surface wants a frame), commits.
void OneRound() {
    DispatchPending();
    if (EndRequested()) return;
    if (platform::wayland::AnySurfaceWantsFrame()) FireDueTimers();
    if (EndRequested()) return;
    platform::wayland::PaintInvalidatedForms();
    Flush();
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
    wl_display* d = Wl().display;
    if (!d) return;
    // Events already queued are handled first; then the socket is ours to read.
    if (wl_display_prepare_read(d) != 0) return;
    Flush();

    const auto now = Clock::now();
    Clock::time_point wake = Clock::time_point::max();
    if (platform::wayland::AnySurfaceWantsFrame())
        for (TTimer::Native* t : armedTimers) wake = std::min(wake, t->due);
    pollfd fds[2] = {{platform::wayland::SignalPipe(), POLLIN, 0}, {wl_display_get_fd(d), POLLIN, 0}};
    timespec timeout{};
    timespec* limit = nullptr;
    if (wake != Clock::time_point::max()) {
        const auto wait = std::max(Clock::duration::zero(), wake - now);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
        timeout.tv_nsec = static_cast<long>(ns % 1000000000);
        limit = &timeout;
    }
    const int ready = ::ppoll(fds, 2, limit, nullptr);
    if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(d) < 0) platform::wayland::ConnectionFailed();
    } else {
        wl_display_cancel_read(d);
    }
}

void PostQuit() { quitPosted = true; }

}  // namespace platform::backend
