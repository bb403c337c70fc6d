// Bitmap pixel memory for X: a shared-memory segment the X server has attached
// (so an image goes to the server without a copy through the socket), or heap
// memory when MIT-SHM cannot be had. The XImage over the pixels is kept with
// them. X11 backend only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>

#include "platform/Graphics.h"

struct TBitmap::Store {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    bool shared = false;  // bits live in `segment`, attached by the server
    XShmSegmentInfo segment{};
    XImage* image = nullptr;  // made on first use, for one visual and depth
    Visual* imageVisual = nullptr;
    int imageDepth = 0;
};

namespace platform::x11 {

// The XImage of the store's pixels for a visual and depth (made or remade as needed).
XImage* StoreImage(TBitmap::Store* store, Visual* visual, int depth);

}  // namespace platform::x11
