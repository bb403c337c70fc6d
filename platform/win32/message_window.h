// Hidden message-only windows of the backend (a timer's, the power reports'):
// a window of its own class, whose procedure receives what the system sends.
// Win32 backend only.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Registers `className` with `procedure` (once per process; a class already
// there is taken as it is) and makes a message-only window of it. Null when
// the system gives no window.
HWND CreateMessageWindow(const wchar_t* className, WNDPROC procedure);

}  // namespace platform::win32
