// What the form windows tell the watches on them (platform/SeenWatch.h): the
// system repaints a window that has come into view again. Internal to the
// Win32 backend.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Called for each message of a form's window that the system sends when the
// window comes into view (its frame or background drawn anew, shown):
// every watch on that window reports a change, from the message loop.
void NoteRepaintByTheSystem(HWND window);

}  // namespace platform::win32
