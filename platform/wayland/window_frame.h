// A window's title bar and borders: drawn by the compositor where it offers
// xdg-decoration, else by libdecor (its plugin draws them beside our
// surface). Wayland backend only.
#pragma once

#include <wayland-client.h>

#include <functional>

#include "platform/SysUtils.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

// The compositor's own decorations for a toplevel: null where it offers none.
zxdg_toplevel_decoration_v1* AskServerDecorations(xdg_toplevel* toplevel);

// Whether a window draws its own decorations: the compositor has no
// xdg-decoration (GNOME, Weston).
bool NeedsClientDecorations();

// A toplevel made and decorated by libdecor.
struct ClientFrame;

struct ClientFrameEvents {
    // The compositor's size for the content (0 x 0: ours to choose); the
    // callee sets the size the content takes.
    std::function<void(int& width, int& height)> configure;
    std::function<void()> close;
};

// Makes `surface` a decorated toplevel and maps it. Raises Exception when
// libdecor cannot start.
ClientFrame* DecorateWindow(wl_surface* surface, const String& title, ClientFrameEvents events);
void SetClientFrameTitle(ClientFrame* frame, const String& title);
void DestroyClientFrame(ClientFrame* frame);

}  // namespace platform::wayland
