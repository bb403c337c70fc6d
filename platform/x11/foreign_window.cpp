// Windows of other clients on X: drawing into one, the window a number names,
// whether it exists and its size. X has no window in front that a client may
// disable or activate: those calls do nothing. X11 backend only.
#include <cstdint>

#include "display.h"
#include "platform/ForeignWindow.h"

namespace {

// The window's attributes, or false when there is no display or no such window.
bool Attributes(TWindowHandle window, XWindowAttributes& attributes) {
    Display* display = platform::x11::Connection();
    if (!display || !window) return false;
    platform::x11::ErrorTrap trap;
    const Status ok = XGetWindowAttributes(display, platform::x11::ToWindow(window), &attributes);
    return !trap.Sync() && ok;
}

}  // namespace

namespace platform {

void UseForeignWindow(TForm* form, TWindowHandle window) {
    platform::x11::UseForeignWindow(form, platform::x11::ToWindow(window));
}

TWindowHandle ScreenRootWindow() {
    Display* display = platform::x11::Connection();
    return display ? platform::x11::ToHandle(DefaultRootWindow(display)) : nullptr;
}

TWindowHandle WindowFromNumber(int number) {
    // Window ids are unsigned 32-bit numbers.
    return platform::x11::ToHandle(static_cast<Window>(static_cast<std::uint32_t>(number)));
}

bool WindowExists(TWindowHandle window) {
    XWindowAttributes attributes{};
    return Attributes(window, attributes);
}

void GetWindowSize(TWindowHandle window, int& width, int& height) {
    XWindowAttributes attributes{};
    if (!Attributes(window, attributes)) attributes = XWindowAttributes{};
    width = attributes.width + 2 * attributes.border_width;
    height = attributes.height + 2 * attributes.border_width;
}

TWindowHandle ForegroundWindow() { return nullptr; }
void EnableWindowInput(TWindowHandle, bool) {}
void ActivateWindow(TWindowHandle) {}

}  // namespace platform
