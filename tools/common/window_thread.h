// A window on a thread of its own that answers its messages, as another
// program's window would. Windows tools only; depends on nothing of the screen saver.
#pragma once

#include <windows.h>

#include <functional>

namespace corvane::tools {

// Runs `make` (which registers a class and makes a window) on a new thread
// and returns the window it made, once it is made. The thread then answers
// the messages of its windows until that window is destroyed; it ends at
// once when `make` made none (null is returned then).
HWND MakeOnOwnThread(const std::function<HWND()>& make);

}  // namespace corvane::tools
