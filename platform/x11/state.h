// The X11 backend's state, all of it in one place: the connection and what
// the server offers, the windows drawn into and why the loop ends, the error
// trap, the forms' windows, the frames' puts in flight and the display
// power's poll. X11 backend only.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <set>

#include "../posix/socket_loop.h"
#include "ancestors.h"
#include "display_power.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "window_image.h"

namespace platform::x11 {

// A form's X window and what the backend knows of it.
struct FormWindow {
    Window window = 0;
    bool foreign = false;
    Colormap colormap = 0;  // made for a window of our own on a non-default visual
    bool everInvalidated = false;  // nothing is painted before the first frame
    bool dirty = false;
    // What the server last reported: mapped and not fully covered. The
    // window also stops being viewable when a window that holds it is
    // unmapped (a window manager's frame, the page of a settings program),
    // of which the server tells the window nothing: those are watched too.
    bool mapped = true;
    bool covered = false;
    AncestorWatch holders;
    std::unique_ptr<WindowImage> image;
};

struct State {
    // The connection (display.cpp): opened once by OpenDisplay, never closed
    // (the system frees it and its shared memory with the process).
    Display* display = nullptr;
    String displayName;
    bool shmUsable = false;
    int shmCompletion = -1;  // the event type of a finished XShmPutImage

    // The windows drawn into and why the loop ends (display.cpp).
    std::set<Window> watched;
    // Windows no longer drawn into: a late error of a request to one (a put
    // made just before it went) is no news.
    std::set<Window> forgotten;
    bool windowLost = false;
    bool fatalError = false;
    std::map<const TForm*, Window> foreignWindows;

    // The innermost error trap (display.cpp): the serial of its first
    // request, and the first error of a request from there on. Errors of
    // earlier requests are not its own.
    int trapDepth = 0;
    unsigned long trapFirstRequest = 0;
    int trappedError = 0;

    // Every form with a window (forms.cpp).
    std::map<TForm*, FormWindow> forms;

    // Puts whose completion has not come yet (window_image.cpp), and since
    // when the loop has held the next frame back for them (timer.cpp).
    int pendingPuts = 0;
    bool putWaiting = false;
    platform::posix::Clock::time_point putSince;

    // The display's power, asked of DPMS while it is watched (display_power.cpp).
    DisplayPowerState displayPower;
};

// The backend's one state: made at its first use and never destroyed, so
// that the application's teardown at exit, which comes after the statics
// have gone, still finds the forms' windows.
State& Backend();

}  // namespace platform::x11
