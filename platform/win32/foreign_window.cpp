// Windows of other programs on Win32: the host window a number names, whether
// a window exists and its size, and the window in front, disabled behind a
// dialog and activated again. Win32 backend only.
#include <windows.h>

#include <cstdint>

#include "platform/ForeignWindow.h"

namespace platform {

TWindowHandle WindowFromNumber(int number) {
    // Window handles are 32-bit values, sign-extended on 64-bit Windows.
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(number));
}

bool WindowExists(TWindowHandle window) { return window && IsWindow(window); }

void GetWindowSize(TWindowHandle window, int& width, int& height) {
    RECT r{};
    if (!window || !GetWindowRect(window, &r)) r = RECT{};
    width = r.right - r.left;
    height = r.bottom - r.top;
}

TWindowHandle ForegroundWindow() { return GetForegroundWindow(); }

void EnableWindowInput(TWindowHandle window, bool enable) { EnableWindow(window, enable ? TRUE : FALSE); }

void ActivateWindow(TWindowHandle window) { SetForegroundWindow(window); }

}  // namespace platform
