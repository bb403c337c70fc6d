// Buffer sizes, rows and slots within the protocol's 32-bit limits.
// Portable: no Wayland header.
#include "buffer_layout.h"

#include <limits>

namespace platform::wayland {

namespace {
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();
}

// On failure only `why` is written and `layout` keeps its old values; on success `why` is left
// alone.
bool LayoutBuffers(int width, int height, int slots, BufferLayout& layout, String& why) {
    if (width <= 0 || height <= 0 || slots <= 0) {
        why = "empty buffer " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    // Widened before multiplying, so that a row too long for 32 bits is still seen by the check
    // below.
    const std::int64_t stride = static_cast<std::int64_t>(width) * 4;
    const std::int64_t slot = stride * height;
    // Pool sizes, offsets and strides are 32-bit signed in the protocol.
    if (stride > kMaxInt || slot > kMaxInt / slots) {
        why = "a buffer of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        return false;
    }
    layout.width = width;
    layout.height = height;
    layout.stride = static_cast<int>(stride);
    layout.slotBytes = static_cast<std::size_t>(slot);
    // Within the 32-bit limit, since the check compared one slot with the limit divided by
    // `slots`; SlotOffset's cast relies on this. 1920 x 1080 with 2 slots gives 7680, 8294400 and
    // 16588800 bytes.
    layout.poolBytes = static_cast<std::size_t>(slot * slots);
    return true;
}

bool PhysicalSize(int width, int height, int scale120, int& physicalWidth, int& physicalHeight) {
    if (scale120 < 1) scale120 = kScaleUnit;
    const auto scaled = [scale120](int logical) {
        // Half a unit added before the division rounds to nearest: 3 at scale 180 is (540 + 60) /
        // 120 = 5. Negative sizes become 0.
        return (static_cast<std::int64_t>(logical < 0 ? 0 : logical) * scale120 + kScaleUnit / 2) / kScaleUnit;
    };
    const std::int64_t w = scaled(width);
    const std::int64_t h = scaled(height);
    // Both are checked before either result is written, so a failure leaves the caller's values as
    // they were.
    if (w > kMaxInt || h > kMaxInt) return false;
    physicalWidth = static_cast<int>(w);
    physicalHeight = static_cast<int>(h);
    return true;
}

}  // namespace platform::wayland
