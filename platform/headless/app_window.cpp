// The application object's window where the platform needs none: there is none.
// Headless backend, and the X11 backend, whose window manager lists windows itself.
#include "../common/backend.h"

namespace platform::backend {

TWindowHandle CreateApplicationWindow(const String&) { return nullptr; }
void SetApplicationWindowText(TWindowHandle, const String&) {}
void ShowApplicationWindow(TWindowHandle, bool) {}
void DestroyApplicationWindow(TWindowHandle) {}

}  // namespace platform::backend
