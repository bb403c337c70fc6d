// How one surface's pixels meet the output: at the compositor's preferred
// fractional scale where it tells one (physical pixels shown through a
// viewport at the logical size), else at the output's integer scale.
// Wayland backend only.
#pragma once

#include <wayland-client.h>

#include <functional>

#include "viewporter-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"

namespace platform::wayland {

class SurfaceScale {
public:
    // Listens for the preferred scale of `surface` when the compositor offers
    // both the fractional scale and the viewporter; `changed` runs when it comes or changes.
    void Watch(wl_surface* surface, std::function<void()> changed);
    // Before the surface is destroyed.
    void Forget();

    // The scale in 120ths: the preferred one, or the integer output scale until it comes.
    int Scale120(int outputScale) const;
    // Whether a buffer of this size may be attached at that scale (a buffer
    // scale must divide it; a viewport takes any size).
    bool Fits(int bufferWidth, int bufferHeight, int scale120) const;
    // Before the attach: the buffer's scale, or the viewport's logical size.
    void Place(int scale120, int logicalWidth, int logicalHeight);

    // The compositor's preferred_scale event.
    static void Preferred(void* data, wp_fractional_scale_v1*, uint32_t scale120);

private:

    wl_surface* surface_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    int preferred120_ = 0;
    std::function<void()> changed_;
};

}  // namespace platform::wayland
