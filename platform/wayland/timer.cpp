// The message loop on Wayland: one wait on the compositor's socket and the
// signal pipe (posix/socket_loop.h), with the next timer's due time as its
// deadline while some surface wants a frame, and no deadline while none does
// (a hidden saver wakes for nothing), and a wake when the socket can take
// requests it refused. Events are dispatched, due timers tick, then
// invalidated images are committed. Wayland backend only.
#include <cerrno>
#include <chrono>

#include "../common/backend.h"
#include "../posix/socket_loop.h"
#include "hub.h"
#include "idle_bus.h"
#include "state.h"

using platform::posix::Clock;

namespace {

using platform::wayland::Wl;

void DispatchPending() {
    wl_display* d = Wl().display;
    if (d && wl_display_dispatch_pending(d) < 0) platform::wayland::ConnectionFailed();
    platform::wayland::RemakeClosedSurfaces();
    platform::wayland::ProcessIdleBus();
    // What the program hears of, outside libwayland's dispatch.
    platform::wayland::DeliverSaverInput();
    platform::wayland::DeliverIdle();
}

// Sends the requests written so far; those the socket cannot take yet wait
// for the next wake (ConnectionState::flushPending).
void Flush() {
    auto& connection = platform::wayland::Backend().connection;
    wl_display* d = connection.globals.display;
    if (!d) return;
    connection.flushPending = false;
    if (wl_display_flush(d) >= 0) return;
    if (errno == EAGAIN) connection.flushPending = true;
    else platform::wayland::ConnectionFailed();
}

bool EndRequested() { return platform::posix::EndRequested(platform::wayland::MustEnd); }

// One round: events, due timers (only while a surface wants a frame), commits.
void OneRound() {
    DispatchPending();
    if (EndRequested()) return;
    if (platform::wayland::AnySurfaceWantsFrame()) platform::posix::FireDueTimers();
    if (EndRequested()) return;
    platform::wayland::PaintInvalidatedForms();
    Flush();
}

}  // namespace

namespace platform::backend {

void ProcessMessages() { OneRound(); }

void HandleMessage() {
    // The loop runs: from now on a signal ends it (until now it ended the
    // process at once, whatever start-up step was waiting).
    platform::posix::SignalsEndTheLoop();
    if (platform::posix::QuitPosted()) return;
    OneRound();
    if (platform::posix::QuitPosted()) return;
    wl_display* d = Wl().display;
    if (!d) return;
    // Events already queued are handled first; then the socket is ours to read.
    if (wl_display_prepare_read(d) != 0) return;
    Flush();

    const Clock::time_point wake = platform::wayland::AnySurfaceWantsFrame() ? platform::posix::NextTimerDue()
                                                                              : Clock::time_point::max();
    if (platform::posix::WaitForInput(platform::wayland::LoopDescriptor(wl_display_get_fd(d)), wake,
                                        platform::wayland::Backend().connection.flushPending)) {
        if (wl_display_read_events(d) < 0) platform::wayland::ConnectionFailed();
    } else {
        wl_display_cancel_read(d);
    }
}

}  // namespace platform::backend
