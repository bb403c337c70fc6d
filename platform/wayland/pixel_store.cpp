// Bitmap pixels in a memfd shared with the compositor: two buffers in one
// pool, each returned to us by wl_buffer.release. Heap memory when there is no
// connection. Wayland backend only.
#include "pixel_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "../common/backend.h"
#include "hub.h"

namespace platform::wayland {

namespace {

struct SlotRef {
    TBitmap::Store* store;
    int slot;
};

void OnRelease(void* data, wl_buffer*) {
    auto* ref = static_cast<SlotRef*>(data);
    ref->store->busy[ref->slot] = false;
}

const wl_buffer_listener kBufferListener = {OnRelease};

SlotRef* RefOf(wl_buffer* buffer) { return static_cast<SlotRef*>(wl_buffer_get_user_data(buffer)); }

bool MapShared(TBitmap::Store* store, String& error) {
    wl_shm* shm = Wl().shm;
    if (!shm) return false;
    const int fd = ::memfd_create("corvane-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = SysErrorMessage(errno);
        return false;
    }
    const auto bytes = store->layout.poolBytes;
    if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        error = SysErrorMessage(errno);
        ::close(fd);
        return false;
    }
    // The compositor maps the same memory: it must never shrink under it.
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        error = SysErrorMessage(errno);
        ::close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    for (int s = 0; s < TBitmap::Store::kSlots; ++s) {
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, store->layout.SlotOffset(s), store->layout.width,
                                                      store->layout.height, store->layout.stride,
                                                      WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffer, &kBufferListener, new SlotRef{store, s});
        store->buffers[s] = buffer;
    }
    // The buffers keep the pool's memory; the pool object and our fd can go.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    store->base = base;
    store->mapped = true;
    return true;
}

}  // namespace

wl_buffer* TakeCurrentBuffer(TBitmap::Store* store) {
    if (!store || !store->mapped) return nullptr;
    wl_buffer* buffer = store->buffers[store->current];
    store->busy[store->current] = true;
    FreeSlotReady(store);
    return buffer;
}

bool FreeSlotReady(TBitmap::Store* store) {
    if (!store || !store->mapped) return false;
    for (int k = 0; k < TBitmap::Store::kSlots; ++k) {
        const int s = (store->current + k) % TBitmap::Store::kSlots;
        if (store->busy[s]) continue;
        if (s != store->current) {
            store->current = s;
            store->bits = reinterpret_cast<std::uint32_t*>(static_cast<char*>(store->base) + store->layout.SlotOffset(s));
        }
        return true;
    }
    return false;
}

}  // namespace platform::wayland

namespace platform::backend {

TBitmap::Store* AllocatePixels(int width, int height, String& error) {
    auto* store = new TBitmap::Store;
    if (!platform::wayland::LayoutBuffers(width, height, TBitmap::Store::kSlots, store->layout, error)) {
        delete store;
        return nullptr;
    }
    error.clear();
    if (!platform::wayland::MapShared(store, error)) {
        if (!error.empty()) {
            delete store;
            return nullptr;
        }
        // No compositor (yet): plain memory, one slot, never shown.
        if (posix_memalign(&store->base, 64, store->layout.slotBytes) != 0) {
            delete store;
            error = SysErrorMessage(ENOMEM);
            return nullptr;
        }
    }
    store->bits = static_cast<std::uint32_t*>(store->base);
    return store;
}

void FreePixels(TBitmap::Store* store) {
    if (store->mapped) {
        // A buffer the compositor still shows may be destroyed: what it shows stays until the next commit.
        for (wl_buffer* buffer : store->buffers) {
            delete platform::wayland::RefOf(buffer);
            wl_buffer_destroy(buffer);
        }
        ::munmap(store->base, store->layout.poolBytes);
    } else {
        std::free(store->base);
    }
    delete store;
}

std::uint32_t* PixelBits(TBitmap::Store* store) { return store->bits; }

}  // namespace platform::backend
