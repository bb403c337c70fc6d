// The Wayland backend's state, all of it in one place: the connection and
// the compositor's globals, the outputs, the seat, the idle watch and the
// session bus, the forms' surfaces and the window frames. Wayland backend only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "hub.h"

// Libraries whose objects the state only points to; their headers stay with
// the files that call them.
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct sd_bus;
struct libdecor;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;

namespace platform::wayland {

struct FormSurface;  // forms.cpp

// The connection (display.cpp, timer.cpp): opened once by OpenDisplay,
// never closed (the compositor lets go of it with the process).
struct ConnectionState {
    Globals globals;
    // The connection broke (ConnectionFailed): the loop ends. A protocol
    // error among the causes makes the exit code 1.
    bool ended = false;
    bool protocolError = false;
    // Requests that the socket could not take yet (EAGAIN): the next wait
    // wakes as soon as it can, so they are not held back while the loop sleeps.
    bool flushPending = false;
};

// The outputs (display.cpp), in the order they came. A record lives from the
// registry's global to its removal, which first lets every surface on it go.
struct OutputState {
    std::vector<std::unique_ptr<OutputRecord>> records;
    std::function<void(const OutputInfo&)> added;
    std::function<void(std::uint32_t)> removed;
};

// The seat's keyboard and pointer (input.cpp). Each lives while the seat
// has it; the keymap and its state from one keymap event to the next.
struct SeatState {
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    xkb_context* xkbContext = nullptr;  // made with the first keymap, kept
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    const wl_surface* keyFocus = nullptr;
    const wl_surface* pointerFocus = nullptr;
    // Saver input is queued while events are dispatched, then handed over.
    std::function<void(InputKind)> saverInput;
    std::vector<InputKind> queuedInput;
    // The saver's surface the keyboard left; unless it entered another
    // saver's in the same dispatch, keys now go elsewhere.
    const wl_surface* saverFocusLeft = nullptr;
};

// The idle time the compositor tells (idle_watch.cpp): its idle globals,
// bound once, and a firing not yet handed to the program.
struct IdleWatchState {
    ext_idle_notifier_v1* notifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    std::function<void()> idled;
    bool idledPending = false;
};

// GNOME's idle monitor on the session bus (idle_bus.cpp): the bus from the
// watch's start until it goes, and the epoll set the loop waits on meanwhile.
struct IdleBusState {
    sd_bus* bus = nullptr;
    std::uint32_t watchId = 0;
    std::function<void()> idled;
    int epollFd = -1;
    int waitedWaylandFd = -1;  // the compositor's descriptor in that set
    bool lost = false;         // the bus went: no idle time can be learnt any more
};

// The forms' surfaces (forms.cpp): the plan a form is given before its
// handle is made, and its surface from CreateHandle to DestroyHandle.
struct SurfaceState {
    std::map<const TForm*, SurfacePlan> plans;
    std::map<TForm*, FormSurface*> forms;
};

struct State {
    ConnectionState connection;
    OutputState outputs;
    SeatState seat;
    IdleWatchState idle;
    IdleBusState idleBus;
    SurfaceState surfaces;
    // libdecor (window_frame.cpp), started with the first window it
    // decorates and kept for the connection's life.
    libdecor* decorations = nullptr;
};

// The backend's one state: made at its first use and never destroyed, so
// that the application's teardown at exit, which comes after the statics
// have gone, still finds the forms' surfaces.
State& Backend();

}  // namespace platform::wayland
