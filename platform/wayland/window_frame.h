// A window's title bar and borders, left to libdecor: the compositor draws
// them where it agrees to (xdg-decoration's server-side mode), else libdecor's
// plugin beside our surface. Wayland backend only.
#pragma once

#include <wayland-client.h>

#include <functional>

#include "platform/SysUtils.h"

namespace platform::wayland {

// A window's toplevel, made and decorated by libdecor.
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
