// The application object's own window on Win32: a hidden top-level pop-up
// that carries the title and the taskbar entry, owns the forms and hears the
// system's notice of a change of the display. Win32 backend only.
#include <windows.h>

#include "../common/backend.h"
#include "../common/callback_guard.h"
#include "display_change.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "wide.h"

namespace {

constexpr wchar_t kClassName[] = L"TApplication";

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // Closing the taskbar entry closes the main form.
        try {
            if (Application->MainForm()) Application->MainForm()->Close();
        } catch (...) {
            platform::ReportInCallback(Application);
        }
        return 0;
    }
    if (message == WM_DISPLAYCHANGE) platform::win32::NoteDisplayChange();
    if (message == platform::win32::kDisplayChanged) {
        try {
            platform::win32::DisplayChangeHandled();
        } catch (...) {
            platform::ReportInCallback(Application);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace platform::backend {

TWindowHandle CreateApplicationWindow(const String& title) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    static const bool registered = [instance] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ApplicationWindowProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(100));
        if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) return nullptr;
    // A window of no size at the centre of the screen: it is seen only as
    // the program's taskbar button.
    return CreateWindowExW(0, kClassName, platform::win32::Widen(title).c_str(),
                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                           GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr,
                           instance, nullptr);
}

void SetApplicationWindowText(TWindowHandle window, const String& title) {
    SetWindowTextW(window, platform::win32::Widen(title).c_str());
}

void ShowApplicationWindow(TWindowHandle window, bool show) { ShowWindow(window, show ? SW_SHOWNOACTIVATE : SW_HIDE); }

void DestroyApplicationWindow(TWindowHandle window) { DestroyWindow(window); }

}  // namespace platform::backend
