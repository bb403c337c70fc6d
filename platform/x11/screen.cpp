// Monitors on X11: the X screen the program draws on, as one primary monitor
// at 0, 0 (the program covers a window it is given, never several monitors).
// X11 backend only; includes Xlib, so it names no platform global `Screen`.
#include <X11/Xlib.h>

#include "../common/backend.h"
#include "display.h"

std::vector<TMonitor> platform::backend::Monitors() {
    Display* dpy = platform::x11::Connection();
    if (!dpy) return {};
    const int screen = DefaultScreen(dpy);
    return {TMonitor{0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), true}};
}
