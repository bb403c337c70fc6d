// The portable calls behind which the Linux program reaches X: the display
// opened by Application->Initialize, the exit code, and foreign windows.
// X11 backend only.
#include "../common/backend.h"
#include "display.h"
#include "platform/ForeignWindow.h"

namespace platform::backend {

void ConnectDisplay() { platform::x11::OpenDisplay(); }
int ExitCode() { return platform::x11::ExitCode(); }

}  // namespace platform::backend

namespace platform {

void UseForeignWindow(TForm* form, TWindowHandle window) {
    platform::x11::UseForeignWindow(form, platform::x11::ToWindow(window));
}

TWindowHandle ScreenRootWindow() {
    Display* display = platform::x11::Connection();
    return display ? platform::x11::ToHandle(DefaultRootWindow(display)) : nullptr;
}

}  // namespace platform
