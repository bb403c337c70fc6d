// GDI fonts made from the platform's font descriptions.
// Internal to the Win32 backend.
#pragma once

#include <windows.h>

#include "platform/Canvas.h"

namespace platform::win32 {

// A new GDI font for a font description (the caller deletes it): a size in
// points becomes a character height in pixels at the screen's resolution, rounded.
HFONT MakeGdiFont(const TFont& font);

}  // namespace platform::win32
