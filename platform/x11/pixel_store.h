// Bitmap pixel memory for X: heap memory, moved when first shown into a
// shared-memory segment the X server has attached (so an image goes to the
// server without a copy through the socket), unless MIT-SHM cannot be had.
// The XImage over the pixels is kept with them. X11 backend only.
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
    bool segmentTried = false;  // a segment is made once, when the pixels are first shown
    XShmSegmentInfo segment{};
    XImage* image = nullptr;  // made on first use, for one visual and depth
    Visual* imageVisual = nullptr;
    int imageDepth = 0;
};

namespace platform::x11 {

// The XImage of the store's pixels for a visual and depth (made or remade as
// needed). The first call moves the pixels into shared memory when MIT-SHM
// can be had; the store's bits may move then.
XImage* StoreImage(TBitmap::Store* store, Visual* visual, int depth);

}  // namespace platform::x11
