// The holders of a window and their map state, from their structure events.
// X11 backend only.
#include "ancestors.h"

#include <algorithm>

#include "display.h"

namespace platform::x11 {

void AncestorWatch::Watch(Display* dpy, Window window) {
    FChain.clear();
    FUnmapped.clear();
    ErrorTrap trap;
    for (Window w = window;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (!parent || parent == root) break;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(dpy, parent, &attributes)) break;
        // Events first, then the state: a change in between is not lost.
        XSelectInput(dpy, parent, attributes.your_event_mask | StructureNotifyMask);
        if (!XGetWindowAttributes(dpy, parent, &attributes)) break;
        FChain.push_back(parent);
        if (attributes.map_state == IsUnmapped) FUnmapped.insert(parent);
        w = parent;
    }
    trap.Sync();
}

bool AncestorWatch::Take(Display* dpy, Window window, const XEvent& event) {
    const Window about = event.xany.window;
    const bool holder = std::find(FChain.begin(), FChain.end(), about) != FChain.end();
    if (event.type == ReparentNotify && (about == window || holder)) {
        Watch(dpy, window);
        return true;
    }
    if (!holder) return false;
    if (event.type == UnmapNotify) FUnmapped.insert(about);
    else if (event.type == MapNotify) FUnmapped.erase(about);
    return true;
}

}  // namespace platform::x11
