// The display's power on Windows: the system's power-setting notices about the
// display (the console's display state where the system has it, else the
// monitor's power), received by a hidden message-only window whose text names
// that source, and handed to Screen->DisplayPowerReported. Win32 backend only.
#include <windows.h>

#include <cstring>

#include "../common/backend.h"
#include "message_window.h"
#include "platform/Screen.h"
#include "state.h"

namespace {

constexpr wchar_t kClassName[] = L"TDisplayPowerWindow";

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
    if (!IsEqualGUID(block->PowerSetting, GUID_CONSOLE_DISPLAY_STATE) &&
        !IsEqualGUID(block->PowerSetting, GUID_MONITOR_POWER_ON))
        return -1;
    DWORD state = 0;
    std::memcpy(&state, block->Data, sizeof state);
    return state == 0 ? 0 : 1;
}

LRESULT CALLBACK ReportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE) {
        const int state = DisplayStateIn(reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
        // The screen hands what its event raises to the application's
        // exception handling; nothing that handling raises may leave here.
        if (state >= 0) {
            try {
                Screen->DisplayPowerReported(state == 1);
            } catch (...) {
            }
        }
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace platform::backend {

const char* WatchDisplayPower() {
    platform::win32::DisplayPowerState& power = platform::win32::Backend().displayPower;
    if (power.window) return power.source;
    const auto registerFor = UserFunction<RegisterFunction>("RegisterPowerSettingNotification");
    if (!registerFor) return "none";
    HWND window = platform::win32::CreateMessageWindow(kClassName, ReportWindowProc);
    if (!window) return "none";
    // The system answers a registration at once with the current state.
    if ((power.registration = registerFor(window, &GUID_CONSOLE_DISPLAY_STATE, DEVICE_NOTIFY_WINDOW_HANDLE))) {
        power.source = "console display state";
    } else if ((power.registration = registerFor(window, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE))) {
        power.source = "monitor power";
    } else {
        DestroyWindow(window);
        return "none";
    }
    power.window = window;
    SetWindowTextA(window, power.source);
    return power.source;
}

void StopDisplayPower() {
    platform::win32::DisplayPowerState& power = platform::win32::Backend().displayPower;
    if (power.registration) {
        if (const auto unregister = UserFunction<UnregisterFunction>("UnregisterPowerSettingNotification"))
            unregister(power.registration);
        power.registration = nullptr;
    }
    if (power.window) DestroyWindow(power.window);
    power.window = nullptr;
    power.source = "none";
}

}  // namespace platform::backend
