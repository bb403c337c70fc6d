// The application object's window on X: there is none. A window manager keeps
// its own list of windows, so no hidden window stands for the program.
// X11 backend only.
#include "../common/backend.h"

namespace platform::backend {

TWindowHandle CreateApplicationWindow(const String&) { return nullptr; }
void SetApplicationWindowText(TWindowHandle, const String&) {}
void ShowApplicationWindow(TWindowHandle, bool) {}
void DestroyApplicationWindow(TWindowHandle) {}

}  // namespace platform::backend
