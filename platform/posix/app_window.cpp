// The application object's window where the platform needs none: there is none.
// POSIX base: the window managers of X11 and Wayland list windows themselves.
#include "../common/backend.h"

namespace platform::backend {

TWindowHandle CreateApplicationWindow(const String&) { return nullptr; }
void SetApplicationWindowText(TWindowHandle, const String&) {}
void ShowApplicationWindow(TWindowHandle, bool) {}
void DestroyApplicationWindow(TWindowHandle) {}

}  // namespace platform::backend
