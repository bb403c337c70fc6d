// Power setting notifications for the display, received by a hidden
// message-only window, and the host window's visibility. Windows only.
#include "DisplayPower.h"

#include <windows.h>

#include <cstring>

#include "platform/Application.h"

namespace {

// The settings, defined here so that no import library has to have them.
// The console's display state (Windows 8 and later): 0 off, 1 on, 2 dimmed.
constexpr GUID ConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
// The monitor's power (Windows Vista and 7): 0 off, 1 on.
constexpr GUID MonitorPowerOn = {0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};

using RegisterFunction = HPOWERNOTIFY(WINAPI*)(HANDLE, LPCGUID, DWORD);
using UnregisterFunction = BOOL(WINAPI*)(HPOWERNOTIFY);

// Looked up at run time: Windows XP has neither.
template <class F>
F UserFunction(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

// The display's state in a setting block: 1 on (dimmed counts as on: the
// picture is still shown), 0 off, -1 for a block about another setting or
// one too short to carry a state.
int DisplayStateIn(const POWERBROADCAST_SETTING* block) {
    if (!block || block->DataLength < sizeof(DWORD)) return -1;
    const bool console = IsEqualGUID(block->PowerSetting, ConsoleDisplayState);
    if (!console && !IsEqualGUID(block->PowerSetting, MonitorPowerOn)) return -1;
    DWORD state = 0;
    std::memcpy(&state, block->Data, sizeof state);
    return state == 0 ? 0 : 1;
}

}  // namespace

struct DisplayPowerWindow {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE) {
            auto* self = reinterpret_cast<TDisplayPower*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            const int state = DisplayStateIn(reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
            if (self && state >= 0) {
                // Starting the timer again can fail; no exception may leave here.
                try {
                    self->FPause->SetDisplayOn(state == 1);
                } catch (...) {
                    try {
                        Application->HandleException(nullptr);
                    } catch (...) {
                    }
                }
            }
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static bool RegisterClassOnce() {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = DisplayPowerWindowClass;
            return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
        }();
        return registered;
    }
};

TDisplayPower::TDisplayPower(TFramePause* pause) : FPause(pause) {
    const auto registerFor = UserFunction<RegisterFunction>("RegisterPowerSettingNotification");
    if (!registerFor || !DisplayPowerWindow::RegisterClassOnce()) return;
    HWND window = CreateWindowExW(0, DisplayPowerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FWindow = window;
    // The system answers a registration at once with the current state.
    if (HPOWERNOTIFY n = registerFor(window, &ConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE)) {
        FNotification = n;
        FSource = "console display state";
    } else if (HPOWERNOTIFY m = registerFor(window, &MonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE)) {
        FNotification = m;
        FSource = "monitor power";
    }
}

TDisplayPower::~TDisplayPower() {
    if (FNotification) {
        if (const auto unregister = UserFunction<UnregisterFunction>("UnregisterPowerSettingNotification"))
            unregister(static_cast<HPOWERNOTIFY>(FNotification));
    }
    if (FWindow) {
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
        DestroyWindow(FWindow);
    }
}

bool HostWindowSeen(TWindowHandle host) {
    HWND top = GetAncestor(host, GA_ROOT);
    return IsWindowVisible(host) && !IsIconic(host) && !(top && IsIconic(top));
}
