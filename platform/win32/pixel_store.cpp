// Bitmap pixel memory as a top-down 32-bit DIB section, so that GDI can draw
// on it and blit it. Win32 backend only.
#include <windows.h>

#include "../common/backend.h"
#include "pixel_store.h"

namespace platform::backend {

TBitmap::Store* AllocatePixels(int width, int height, String& error) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: row 0 at the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // CreateDIBSection need not set the last error when it fails (Wine's does
    // not when the memory cannot be had): clear it first, so that the reason
    // given is this call's, never an earlier call's stale one.
    SetLastError(ERROR_SUCCESS);
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!handle || !bits) {
        const DWORD code = GetLastError();
        error = SysErrorMessage(static_cast<int>(code ? code : ERROR_NOT_ENOUGH_MEMORY));
        if (handle) DeleteObject(handle);
        return nullptr;
    }
    return new TBitmap::Store{handle, static_cast<std::uint32_t*>(bits)};
}

void FreePixels(TBitmap::Store* store) {
    DeleteObject(store->handle);
    delete store;
}

std::uint32_t* PixelBits(TBitmap::Store* store) { return store->bits; }

}  // namespace platform::backend
