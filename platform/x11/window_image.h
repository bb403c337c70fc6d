// Puts a frame bitmap into an X window in the window's own visual: straight
// from the bitmap's shared memory when the visual takes the bitmap's words,
// through a converted copy otherwise; XShmPutImage with a completion event,
// or XPutImage when shared memory cannot be had. X11 backend only.
#pragma once

#include <X11/Xlib.h>

#include "pixel_layout.h"
#include "platform/Graphics.h"

namespace platform::x11 {

class WindowImage {
public:
    WindowImage(Window window, Visual* visual, int depth, const PixelLayout& layout);
    ~WindowImage();
    WindowImage(const WindowImage&) = delete;
    WindowImage& operator=(const WindowImage&) = delete;

    // Shows the top-left width x height pixels of the bitmap at (x, y) of the window.
    void Put(TBitmap* bitmap, int x, int y, int width, int height);

    // Whether the server may still be reading pixels of an earlier put; the
    // bitmap must not be rendered into until it is done.
    static bool PutPending();
    // A completion event came: the server has read the pixels.
    static void PutCompleted();
    // Gives up on a completion that never came (the window went away).
    static void ForgetPendingPuts();

private:
    Window FWindow;
    Visual* FVisual;
    int FDepth;
    PixelLayout FLayout;
    GC FGc = nullptr;
    TBitmap FConverted;  // the visual's pixels, when they differ from the bitmap's words
};

}  // namespace platform::x11
