// Bitmap pixel memory on the heap. Headless backend: POSIX only, no window system.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../common/backend.h"

struct TBitmap::Store {
    std::uint32_t* bits;
};

namespace platform::backend {

TBitmap::Store* AllocatePixels(int width, int height, String& error) {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    void* bits = nullptr;
    if (posix_memalign(&bits, 64, bytes) != 0) {
        error = SysErrorMessage(ENOMEM);
        return nullptr;
    }
    return new TBitmap::Store{static_cast<std::uint32_t*>(bits)};
}

void FreePixels(TBitmap::Store* store) {
    std::free(store->bits);
    delete store;
}

std::uint32_t* PixelBits(TBitmap::Store* store) { return store->bits; }

}  // namespace platform::backend
