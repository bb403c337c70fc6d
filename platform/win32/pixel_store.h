// The Win32 pixel memory of a bitmap: its DIB section and the address of its
// pixels. Internal to the Win32 backend.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Graphics.h"

struct TBitmap::Store {
    HBITMAP handle;
    std::uint32_t* bits;
};
