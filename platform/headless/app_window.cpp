// The application object's window without a window system: there is none.
// Headless backend only.
#include "../common/backend.h"

namespace platform::backend {

TWindowHandle CreateApplicationWindow(const String&) { return nullptr; }
void SetApplicationWindowText(TWindowHandle, const String&) {}
void ShowApplicationWindow(TWindowHandle, bool) {}
void DestroyApplicationWindow(TWindowHandle) {}

}  // namespace platform::backend
