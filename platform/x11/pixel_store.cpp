// Bitmap pixel memory in System V shared memory attached by the X server, or
// on the heap. A segment is marked for removal as soon as both sides have it
// attached, so it never outlives the process, however the process ends.
// X11 backend only.
#include "pixel_store.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdlib>

#include "../common/backend.h"
#include "display.h"

namespace platform::x11 {

namespace {

// Attaches a fresh segment of `bytes` on both sides; false when that cannot be done.
bool AttachSegment(TBitmap::Store* store, std::size_t bytes) {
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
    store->bits = static_cast<std::uint32_t*>(address);
    store->shared = true;
    return true;
}

}  // namespace

XImage* StoreImage(TBitmap::Store* store, Visual* visual, int depth) {
    if (store->image && store->imageVisual == visual && store->imageDepth == depth) return store->image;
    Display* dpy = Connection();
    if (store->image) {
        store->image->data = nullptr;  // the pixels are the store's
        XDestroyImage(store->image);
        store->image = nullptr;
    }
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
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    auto* store = new TBitmap::Store;
    store->width = width;
    store->height = height;
    if (platform::x11::ShmUsable() && platform::x11::AttachSegment(store, bytes)) return store;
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
    if (store->image) {
        store->image->data = nullptr;
        XDestroyImage(store->image);
    }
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
