// The layout of a surface's shared-memory buffers: physical size from the
// logical size and the output's scale, rows, slots and the pool's size, with
// the limits the protocol sets. Portable: no Wayland header; tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/SysUtils.h"

namespace platform::wayland {

// XRGB8888 words, rows top to bottom without padding, `slots` whole frames
// one after another in one pool.
struct BufferLayout {
    int width = 0;
    int height = 0;
    int stride = 0;               // bytes per row
    std::size_t slotBytes = 0;    // bytes per frame
    std::size_t poolBytes = 0;    // all slots
    std::int32_t SlotOffset(int slot) const { return static_cast<std::int32_t>(slotBytes * static_cast<std::size_t>(slot)); }
};

// The layout of `slots` frames of width x height pixels. False, with the
// reason, for an empty size or a pool beyond the protocol's 32-bit sizes.
bool LayoutBuffers(int width, int height, int slots, BufferLayout& layout, String& why);

// Scales are told in 120ths, as the fractional-scale protocol tells them
// (an integer output scale n is n * kScaleUnit).
constexpr int kScaleUnit = 120;

// The physical size of a surface of logical size width x height at a scale of
// scale120 / 120 (0 or below counts as 1), rounded half away from zero as the
// fractional-scale protocol asks. False when it overflows.
bool PhysicalSize(int width, int height, int scale120, int& physicalWidth, int& physicalHeight);

}  // namespace platform::wayland
