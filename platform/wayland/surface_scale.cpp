// A surface's scale: the fractional-scale protocol's preferred scale with a
// viewport, or the integer buffer scale. Wayland backend only.
#include "surface_scale.h"

#include <utility>

#include "buffer_layout.h"
#include "hub.h"

namespace platform::wayland {

namespace {
const wp_fractional_scale_v1_listener kFractionalListener = {SurfaceScale::Preferred};
}

void SurfaceScale::Watch(wl_surface* surface, std::function<void()> changed) {
    surface_ = surface;
    changed_ = std::move(changed);
    // Both globals are needed: without them viewport_ stays null, and that null sends Scale120,
    // Fits and Place down the integer path.
    if (!Wl().viewporter || !Wl().fractionalScale) return;
    viewport_ = wp_viewporter_get_viewport(Wl().viewporter, surface);
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(Wl().fractionalScale, surface);
    // The listener keeps `this`, so the object must not move or die before Forget.
    wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
}

void SurfaceScale::Forget() {
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_) wp_viewport_destroy(viewport_);
    fractional_ = nullptr;
    viewport_ = nullptr;
}

void SurfaceScale::Preferred(void* data, wp_fractional_scale_v1*, uint32_t scale120) {
    auto* self = static_cast<SurfaceScale*>(data);
    const int scale = static_cast<int>(scale120);
    if (scale <= 0 || scale == self->preferred120_) return;
    // Stored before the callback runs, so a Scale120 call inside it already sees the new value.
    self->preferred120_ = scale;
    if (self->changed_) self->changed_();
}

int SurfaceScale::Scale120(int outputScale) const {
    // A preferred 180 means 1.5; until it arrives, an output scale of 2 gives 240.
    if (viewport_ && preferred120_ > 0) return preferred120_;
    return (outputScale < 1 ? 1 : outputScale) * kScaleUnit;
}

bool SurfaceScale::Fits(int bufferWidth, int bufferHeight, int scale120) const {
    if (viewport_) return true;
    const int scale = scale120 / kScaleUnit;
    // The first test also keeps a zero scale out of the remainders. At 240 the divisor is 2, so a
    // width of 301 is refused.
    return scale >= 1 && bufferWidth % scale == 0 && bufferHeight % scale == 0;
}

void SurfaceScale::Place(int scale120, int logicalWidth, int logicalHeight) {
    if (viewport_) {
        // One buffer pixel per physical pixel: the viewport gives the logical size.
        wl_surface_set_buffer_scale(surface_, 1);
        // At 180, a 1200 x 900 buffer is shown as 800 x 600.
        wp_viewport_set_destination(viewport_, logicalWidth, logicalHeight);
    } else {
        wl_surface_set_buffer_scale(surface_, scale120 / kScaleUnit);
    }
}

}  // namespace platform::wayland
