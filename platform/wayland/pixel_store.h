// Bitmap pixel memory on Wayland: one shared-memory pool (a memfd) with two
// XRGB8888 buffers, so the engine renders into one while the compositor still
// reads the other. `bits` is always the slot the next frame goes to. Wayland
// backend only.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

#include "buffer_layout.h"
#include "platform/Graphics.h"

struct TBitmap::Store {
    static constexpr int kSlots = 2;
    std::uint32_t* bits = nullptr;  // the current slot's first word
    void* base = nullptr;           // the whole mapping (or the heap block)
    platform::wayland::BufferLayout layout;
    bool mapped = false;
    wl_buffer* buffers[kSlots] = {nullptr, nullptr};
    bool busy[kSlots] = {false, false};  // the compositor holds it
    int current = 0;
};

namespace platform::wayland {

// The buffer of the current slot, marked as held; then the next frame goes to
// a free slot when there is one. Null when the store has no buffers.
wl_buffer* TakeCurrentBuffer(TBitmap::Store* store);
// Whether the current slot (or, after switching to it, another) may be written.
bool FreeSlotReady(TBitmap::Store* store);

}  // namespace platform::wayland
