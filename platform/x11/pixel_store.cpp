// Bitmap pixel memory on the heap, moved into System V shared memory attached
// by the X server when the bitmap is first shown: a bitmap resized in steps
// (height, width, format) makes one segment, for the size it is shown at. A
// segment is marked for removal as soon as both sides have it attached, so it
// never outlives the process, however the process ends. X11 backend only.
#include "pixel_store.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../common/backend.h"
#include "display.h"

namespace platform::x11 {

namespace {

std::size_t StoreBytes(const TBitmap::Store* store) {
    return static_cast<std::size_t>(store->width) * static_cast<std::size_t>(store->height) * 4;
}

// Moves the store's pixels into a fresh segment attached on both sides;
// false (the pixels stay on the heap) when that cannot be done.
bool AttachSegment(TBitmap::Store* store) {
    const std::size_t bytes = StoreBytes(store);
    Display* dpy = Connection();
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = ::shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        ::shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    store->segment.shmid = id;
    store->segment.shmaddr = static_cast<char*>(address);
    store->segment.readOnly = True;
    int error = 0;
    {
        ErrorTrap trap;
        if (!XShmAttach(dpy, &store->segment)) error = -1;
        const int trapped = trap.Sync();
        if (!error) error = trapped;
    }
    ::shmctl(id, IPC_RMID, nullptr);
    if (error) {
        // The server cannot reach our memory (another machine, another
        // namespace, or it refuses): images go through the socket from now on.
        ::shmdt(address);
        DisableShm();
        return false;
    }
    std::memcpy(address, store->bits, bytes);
    std::free(store->bits);
    store->bits = static_cast<std::uint32_t*>(address);
    store->shared = true;
    return true;
}

void DestroyImage(TBitmap::Store* store) {
    if (!store->image) return;
    store->image->data = nullptr;  // the pixels are the store's
    XDestroyImage(store->image);
    store->image = nullptr;
}

}  // namespace

XImage* StoreImage(TBitmap::Store* store, Visual* visual, int depth) {
    // First shown: the pixels go into shared memory, once.
    if (!store->shared && !store->segmentTried && ShmUsable()) {
        store->segmentTried = true;
        if (AttachSegment(store)) DestroyImage(store);
    }
    if (store->image && store->imageVisual == visual && store->imageDepth == depth) return store->image;
    Display* dpy = Connection();
    DestroyImage(store);
    char* data = reinterpret_cast<char*>(store->bits);
    XImage* image = store->shared
                        ? XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, data, &store->segment,
                                          static_cast<unsigned>(store->width), static_cast<unsigned>(store->height))
                        : XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                                       static_cast<unsigned>(store->width), static_cast<unsigned>(store->height), 32,
                                       store->width * 4);
    if (!image) return nullptr;
    // Our words are little-endian in memory; Xlib reorders them for a server
    // of the other byte order (never the case with shared memory, which is local).
    image->byte_order = LSBFirst;
    store->image = image;
    store->imageVisual = visual;
    store->imageDepth = depth;
    return image;
}

}  // namespace platform::x11

namespace platform::backend {

TBitmap::Store* AllocatePixels(int width, int height, String& error) {
    auto* store = new TBitmap::Store;
    store->width = width;
    store->height = height;
    const std::size_t bytes = platform::x11::StoreBytes(store);
    void* bits = nullptr;
    if (posix_memalign(&bits, 64, bytes) != 0) {
        delete store;
        error = SysErrorMessage(ENOMEM);
        return nullptr;
    }
    store->bits = static_cast<std::uint32_t*>(bits);
    return store;
}

void FreePixels(TBitmap::Store* store) {
    Display* dpy = platform::x11::Connection();
    platform::x11::DestroyImage(store);
    if (store->shared) {
        // The server lets go of the segment before any later request; our
        // side can detach now.
        XShmDetach(dpy, &store->segment);
        XFlush(dpy);
        ::shmdt(store->segment.shmaddr);
    } else {
        std::free(store->bits);
    }
    delete store;
}

std::uint32_t* PixelBits(TBitmap::Store* store) { return store->bits; }

}  // namespace platform::backend
