// A frame bitmap into an X window, in the window's visual. X11 backend only.
#include "window_image.h"

#include <X11/extensions/XShm.h>

#include <algorithm>

#include "display.h"
#include "pixel_store.h"
#include "state.h"

namespace platform::x11 {

// Draws the top-left part of a bitmap into one window through a graphics context that lives as
// long as the object. Put uses the bitmap's own rows when the layout is direct and converts them
// into FConverted otherwise, then sends the chosen store through shared memory or plain XPutImage.
// Shared puts are counted in the backend, not in the object, so the static calls answer for every
// window on it.
WindowImage::WindowImage(Window window, Visual* visual, int depth, const PixelLayout& layout)
    : FWindow(window), FVisual(visual), FDepth(depth), FLayout(layout) {
    FGc = XCreateGC(Connection(), window, 0, nullptr);
}

WindowImage::~WindowImage() {
    if (FGc) XFreeGC(Connection(), FGc);
}

bool WindowImage::PutPending() { return Backend().pendingPuts > 0; }
void WindowImage::PutCompleted() {
    // The test keeps a completion that arrives after ForgetPendingPuts from taking the count below
    // zero.
    if (Backend().pendingPuts > 0) --Backend().pendingPuts;
}
void WindowImage::ForgetPendingPuts() { Backend().pendingPuts = 0; }

void WindowImage::Put(TBitmap* bitmap, int x, int y, int width, int height) {
    width = std::min(width, bitmap->Width());
    height = std::min(height, bitmap->Height());
    if (width <= 0 || height <= 0 || !bitmap->NativeStore()) return;
    TBitmap* source = bitmap;
    if (FLayout.Direct()) {
        // Only the unused top byte changes (to opaque alpha on a 32-bit visual).
        if (FLayout.AlphaBits())
            for (int r = 0; r < height; ++r)
                FLayout.FillAlpha(static_cast<std::uint32_t*>(bitmap->ScanLine(r)), static_cast<std::size_t>(width));
    } else {
        // The copy is kept between puts and resized only when the bitmap's size changes.
        if (FConverted.Width() != bitmap->Width() || FConverted.Height() != bitmap->Height())
            FConverted.SetSize(bitmap->Width(), bitmap->Height());
        for (int r = 0; r < height; ++r)
            FLayout.ConvertRow(static_cast<const std::uint32_t*>(bitmap->ScanLine(r)),
                               static_cast<std::uint32_t*>(FConverted.ScanLine(r)), static_cast<std::size_t>(width));
        source = &FConverted;
    }
    TBitmap::Store* store = source->NativeStore();
    XImage* image = StoreImage(store, FVisual, FDepth);
    if (!image) return;
    Display* dpy = Connection();
    if (store->shared) {
        // True asks the server for the completion event that PutCompleted answers, so only a
        // request that was sent raises the count.
        if (XShmPutImage(dpy, FWindow, FGc, image, 0, 0, x, y, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), True))
            ++Backend().pendingPuts;
    } else {
        XPutImage(dpy, FWindow, FGc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    // Sends the buffered requests now, without waiting for the server to handle them.
    XFlush(dpy);
}

}  // namespace platform::x11
