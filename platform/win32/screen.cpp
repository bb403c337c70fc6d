// Monitors on Win32: the system's list of display monitors, the primary one
// first, in desktop (virtual-screen) coordinates, and the notice that they
// changed. Win32 backend only.
#include <windows.h>

#include <algorithm>

#include "../common/backend.h"
#include "display_change.h"
#include "state.h"
#include "platform/Application.h"
#include "platform/Screen.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<TMonitor>*>(data)->push_back(
            TMonitor{r.left, r.top, r.right - r.left, r.bottom - r.top, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

}  // namespace

std::vector<TMonitor> platform::backend::Monitors() {
    std::vector<TMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    std::stable_partition(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Primary; });
    return monitors;
}

void platform::win32::NoteDisplayChange() {
    bool& pending = Backend().displayChangePending;
    if (pending) return;
    HWND application = Application->Handle();
    pending = application && PostMessageW(application, kDisplayChanged, 0, 0);
}

void platform::win32::DisplayChangeHandled() {
    Backend().displayChangePending = false;
    Screen->DisplayChanged();
}
