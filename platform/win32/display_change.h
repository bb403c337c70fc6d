// The system's notice that the display changed (WM_DISPLAYCHANGE, sent to
// every top-level window, possibly while a frame is being rendered), turned
// into one posted notice to the application's window. Internal to the Win32 backend.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Posted to the application's window; its handling runs Screen->DisplayChanged.
constexpr UINT kDisplayChanged = WM_APP + 0x3A1;

// Called for each WM_DISPLAYCHANGE a window of ours receives: posts one
// kDisplayChanged unless one already waits.
void NoteDisplayChange();
// Called when the application's window handles kDisplayChanged.
void DisplayChangeHandled();

}  // namespace platform::win32
