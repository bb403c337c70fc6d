// Timers on Win32: SetTimer on a hidden message-only window per timer; the
// system merges ticks that fall due while one is waiting, and WM_TIMER comes
// through the creating thread's message loop. Also that loop. Win32 backend only.
#include <windows.h>

#include "../common/backend.h"
#include "child_windows.h"
#include "message_window.h"

struct TTimer::Native {
    HWND window;
};

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr wchar_t kClassName[] = L"TTimerWindow";

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerId) {
        auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (timer) timer->Tick();  // noexcept: reports every exception itself
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace platform::backend {

bool ArmTimer(TTimer* timer, TTimer::Native*& native, unsigned interval) {
    HWND window = platform::win32::CreateMessageWindow(kClassName, TimerWindowProc);
    if (!window) return false;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(timer));
    if (!SetTimer(window, kTimerId, interval, nullptr)) {
        DestroyWindow(window);
        return false;
    }
    native = new TTimer::Native{window};
    return true;
}

void DisarmTimer(TTimer::Native*& native) {
    if (!native) return;
    KillTimer(native->window, kTimerId);
    DestroyWindow(native->window);
    delete native;
    native = nullptr;
}

void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (platform::win32::DialogKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void HandleMessage() {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) return;
    if (platform::win32::DialogKey(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void PostQuit() { PostQuitMessage(0); }

}  // namespace platform::backend
