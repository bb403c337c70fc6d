// The probe's monitor and display-scaling commands (see monitors.h). The
// newer scaling functions are looked up at run time. Windows only.
#include "monitors.h"

#include <windows.h>

#include <cstdlib>

#include "process_windows.h"
#include "text.h"

using corvane::tools::LastError;
using corvane::tools::Rect;
using corvane::tools::Say;
using corvane::tools::ToWindow;

namespace {

template <class F>
F User32(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

BOOL CALLBACK SayMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        Say(std::string("monitor ") + Rect(info.rcMonitor) + " work " + Rect(info.rcWork) +
            ((info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : " secondary"));
    return TRUE;
}

// The name of a window's scaling awareness, as far as this system can tell.
std::string AwarenessOf(HWND window) {
    using GetContextFn = HANDLE(WINAPI*)(HWND);
    using AwarenessFn = int(WINAPI*)(HANDLE);
    using EqualFn = BOOL(WINAPI*)(HANDLE, HANDLE);
    const auto getContext = User32<GetContextFn>("GetWindowDpiAwarenessContext");
    const auto awareness = User32<AwarenessFn>("GetAwarenessFromDpiAwarenessContext");
    const auto equal = User32<EqualFn>("AreDpiAwarenessContextsEqual");
    if (!getContext || !awareness) return "unknown";
    const HANDLE context = getContext(window);
    if (!context) return LastError();
    switch (awareness(context)) {
        case 0: return "unaware";
        case 1: return "system";
        case 2: {
            const HANDLE v2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
            return equal && equal(context, v2) ? "per-monitor-v2" : "per-monitor";
        }
        default: return "invalid";
    }
}

using probe::Field;
using probe::Fields;

// Every monitor: its rectangle and work area in desktop coordinates.
void Monitors(const Fields&) { EnumDisplayMonitors(nullptr, nullptr, SayMonitor, 0); }

// From now on this probe sees and places windows in physical pixels,
// whatever the display's scaling.
void Physical(const Fields&) {
    using SetThreadFn = HANDLE(WINAPI*)(HANDLE);
    const auto set = User32<SetThreadFn>("SetThreadDpiAwarenessContext");
    const HANDLE perMonitor = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
    Say(set && set(perMonitor) ? "physical" : LastError());
}

// display-change PID: WM_DISPLAYCHANGE to each of the process's top-level
// windows, as the system sends it after a change.
void DisplayChange(const Fields& f) {
    const std::vector<HWND> windows =
        corvane::tools::TopWindowsOf(static_cast<DWORD>(std::strtoul(Field(f, 1).c_str(), nullptr, 10)));
    HDC screen = GetDC(nullptr);
    const WPARAM bits = static_cast<WPARAM>(GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    const LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    int sent = 0;
    for (HWND w : windows) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(w, WM_DISPLAYCHANGE, bits, size, SMTO_ABORTIFHUNG, 5000, &result)) ++sent;
    }
    Say("sent " + std::to_string(sent) + " of " + std::to_string(windows.size()));
}

// move HWND LEFT TOP RIGHT BOTTOM: places a window of any process.
void Move(const Fields& f) {
    const int l = std::atoi(Field(f, 2).c_str()), t = std::atoi(Field(f, 3).c_str());
    const int r = std::atoi(Field(f, 4).c_str()), b = std::atoi(Field(f, 5).c_str());
    Say(SetWindowPos(ToWindow(Field(f, 1)), nullptr, l, t, r - l, b - t, SWP_NOZORDER | SWP_NOACTIVATE)
            ? "ok"
            : LastError());
}

// dpi-awareness HWND: the scaling awareness of the window's thread and its DPI.
void DpiAwareness(const Fields& f) {
    using DpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto dpiFor = User32<DpiForWindowFn>("GetDpiForWindow");
    const HWND w = ToWindow(Field(f, 1));
    Say("awareness " + AwarenessOf(w) + " dpi " + (dpiFor ? std::to_string(dpiFor(w)) : std::string("unknown")));
}

// The system's DPI and the screen's size as this probe sees them.
void Dpi(const Fields&) {
    HDC screen = GetDC(nullptr);
    const int logPixels = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    using DpiForSystemFn = UINT(WINAPI*)();
    const auto forSystem = User32<DpiForSystemFn>("GetDpiForSystem");
    Say("dpi " + std::to_string(forSystem ? static_cast<int>(forSystem()) : logPixels) + " logpixels " +
        std::to_string(logPixels) + " screen " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
        std::to_string(GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace

const std::vector<probe::Command>& probe::MonitorCommands() {
    static const std::vector<Command> commands = {
        {"monitors", Monitors}, {"physical", Physical},          {"display-change", DisplayChange},
        {"move", Move},         {"dpi-awareness", DpiAwareness}, {"dpi", Dpi},
    };
    return commands;
}
