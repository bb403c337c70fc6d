// The windows that hold a window, up to the root: whether all of them are
// mapped, kept from their own structure events. A window inside an unmapped
// one cannot be seen, and the server tells that window nothing of it.
// X11 backend only.
#pragma once

#include <X11/Xlib.h>

#include <set>
#include <vector>

namespace platform::x11 {

class AncestorWatch {
public:
    // Reads the windows that hold `window` now and asks for their structure
    // events (keeping what their owners and we asked of them before). A
    // window that goes meanwhile ends the chain there; no error is reported.
    void Watch(Display* dpy, Window window);
    // Takes an event about `window` (a reparenting reads the chain again)
    // or one of its holders (mapped, unmapped, reparented); false when the
    // event is about none of them.
    bool Take(Display* dpy, Window window, const XEvent& event);
    // Whether every holder is mapped.
    bool AllMapped() const { return FUnmapped.empty(); }

private:
    std::vector<Window> FChain;  // the parent first, the root left out
    std::set<Window> FUnmapped;
};

}  // namespace platform::x11
