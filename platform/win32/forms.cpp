// Form windows on Win32: one window class per form class, the window
// procedure that feeds the form's WindowProc, the standard message handling
// (size, paint, cursor, mouse, keys, close) and showing. Win32 backend only.
#include <windows.h>

#include <algorithm>
#include <set>

#include "../common/backend.h"
#include "../common/callback_guard.h"
#include "child_windows.h"
#include "display_change.h"
#include "pixel_store.h"
#include "seen_watch.h"
#include "state.h"
#include "platform/Forms.h"
#include "wide.h"
#include "../common/fault_points.h"
#include <new>

static_assert(wmDestroy == WM_DESTROY && wmSysCommand == WM_SYSCOMMAND, "the portable message numbers are Windows'");

namespace {

// Posted to a form whose size changed while a frame was being rendered.
constexpr UINT kDeferredResize = WM_APP + 0x3A0;
// Posted to a maximised borderless form after a change of the display.
constexpr UINT kRefitMaximized = WM_APP + 0x3A2;

// A maximised borderless top-level window covers its monitor: the monitor of
// its restored place (the primary one for a window restored at 0, 0). After a
// change of the display the monitor may have moved or changed its size; the
// window follows it, and its WM_SIZE resizes the form as usual.
void RefitMaximized(HWND window) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (!IsZoomed(window) || (style & WS_CHILD) || (style & WS_CAPTION) == WS_CAPTION) return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTOPRIMARY), &info)) return;
    const RECT& m = info.rcMonitor;
    RECT now;
    GetWindowRect(window, &now);
    if (EqualRect(&now, &m)) return;
    SetWindowPos(window, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

COLORREF ToColorRef(TColor color) {
    if (color & 0xFF000000u) return GetSysColor(static_cast<int>(color & 0xFFu));
    return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

TShiftState KeyShift() {
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

TShiftState MouseShift(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    return shift;
}

// The topmost control of a form under a client point, or null.
TControl* ControlAt(const TForm& form, int x, int y) {
    for (int i = form.ControlCount() - 1; i >= 0; --i) {
        TControl* control = form.Control(i);
        if (x >= control->Left() && y >= control->Top() && x < control->Left() + control->Width() &&
            y < control->Top() + control->Height())
            return control;
    }
    return nullptr;
}

// The part of an image that its bitmap covers: painted by the image, never erased.
RECT CoveredRect(TImage* image) {
    TBitmap* bitmap = image->Picture()->Bitmap();
    const int width = bitmap->NativeStore() ? std::min(image->Width(), bitmap->Width()) : 0;
    const int height = bitmap->NativeStore() ? std::min(image->Height(), bitmap->Height()) : 0;
    return RECT{image->Left(), image->Top(), image->Left() + width, image->Top() + height};
}

void RegisterFormClass(const std::wstring& name, WNDPROC proc) {
    std::set<std::wstring>& registered = platform::win32::Backend().formClasses;
    if (registered.count(name)) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;  // no CS_HREDRAW/CS_VREDRAW: a resize repaints only what is new
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(100));
    if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // the form erases around its images itself
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        const int error = static_cast<int>(GetLastError());
        throw EOutOfResources("Error creating window class: " + SysErrorMessage(error));
    }
    registered.insert(name);
}

void WindowStyles(TFormBorderStyle border, bool child, bool topmost, DWORD& style, DWORD& exStyle) {
    style = WS_CLIPCHILDREN;
    exStyle = 0;
    if (child) {
        style |= WS_CHILD | WS_CLIPSIBLINGS;
    } else {
        switch (border) {
            case bsNone: style |= WS_POPUP; break;
            case bsSingle: style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX; break;
            case bsSizeable: style |= WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX; break;
            case bsDialog:
                style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
                exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
                break;
        }
        if (topmost) exStyle |= WS_EX_TOPMOST;
    }
    if (child && border != bsNone) style |= WS_CAPTION | WS_SYSMENU;
}

}  // namespace

// The window procedure of every form: the form gets the message through its
// WindowProc. No C++ exception leaves it: the application shows it instead.
struct FormWindows {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
            form->FHandle = window;
        }
        auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!form) return DefWindowProcW(window, message, wParam, lParam);
        TMessage m{message, wParam, lParam, 0};
        try {
            form->WindowProc(m);
        } catch (...) {
            platform::ReportInCallback(form);
            return 0;
        }
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            form->FHandle = nullptr;
        }
        return m.Result;
    }
};

void TForm::CreateHandle() {
    if (FHandle) return;
    bool foreign = false;
    if (platform::faults::TakeWindowCreationFault(foreign)) {
        if (foreign) throw std::bad_alloc();
        throw EOutOfResources("Error creating window: " + SysErrorMessage(ERROR_NOT_ENOUGH_MEMORY));
    }
    const std::wstring className = platform::win32::Widen(FWindowClassName);
    RegisterFormClass(className, FormWindows::Proc);
    const bool child = FParentWindow != nullptr;
    DWORD style = 0, exStyle = 0;
    WindowStyles(FBorderStyle, child, FFormStyle == fsStayOnTop, style, exStyle);
    RECT r{0, 0, FClientWidth, FClientHeight};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    int x = Left();
    int y = Top();
    if (child || FPosition == poDefault || FPosition == poDefaultPosOnly) {
        // The system's default place: (0, 0) of the parent for a child, the
        // primary screen's corner for a pop-up, the cascade for the others.
        const bool overlapped = !child && !(style & WS_POPUP);
        x = overlapped ? CW_USEDEFAULT : 0;
        y = overlapped ? CW_USEDEFAULT : 0;
    } else if (FPosition == poScreenCenter) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    HWND parent = child ? FParentWindow : Application->Handle();
    HWND window = CreateWindowExW(exStyle, className.c_str(), platform::win32::Widen(FCaption).c_str(), style, x, y,
                                  width, height, parent, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) {
        const int error = static_cast<int>(GetLastError());
        FHandle = nullptr;
        throw EOutOfResources("Error creating window: " + SysErrorMessage(error));
    }
    FHandle = window;
    RECT outer;
    GetWindowRect(window, &outer);
    SetBounds(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    AlignControls();
    TWindowedControl::CreateChildHandles(this, window);
}

void TForm::DestroyHandle() {
    if (!FHandle) return;
    HWND window = FHandle;
    // From here the window hears nothing of the form.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    FHandle = nullptr;
    DestroyWindow(window);
}

void TForm::ShowHandle(bool show) {
    if (!FHandle) return;
    if (!show) {
        ShowWindow(FHandle, SW_HIDE);
        return;
    }
    if (FPosition == poScreenCenter && !FParentWindow && FWindowState == wsNormal) {
        RECT r;
        GetWindowRect(FHandle, &r);
        const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
        SetWindowPos(FHandle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int command = SW_SHOWNORMAL;
    if (FParentWindow) command = SW_SHOW;
    else if (FWindowState == wsMaximized) command = SW_SHOWMAXIMIZED;
    else if (FWindowState == wsMinimized) command = SW_SHOWMINIMIZED;
    ShowWindow(FHandle, command);
}

void TForm::ApplyClientSize() {
    if (!FHandle) return;
    RECT r{0, 0, FClientWidth, FClientHeight};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_EXSTYLE)));
    SetWindowPos(FHandle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ApplyCaption() {
    if (FHandle) SetWindowTextW(FHandle, platform::win32::Widen(FCaption).c_str());
}

void TForm::ApplyColor() {
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TForm::GetClientSize(int& width, int& height) const {
    if (!FHandle) {
        width = FClientWidth;
        height = FClientHeight;
        return;
    }
    RECT r;
    GetClientRect(FHandle, &r);
    width = r.right;
    height = r.bottom;
}

void TForm::InvalidateChild(TControl* child) {
    if (!FHandle) return;
    RECT r{child->Left(), child->Top(), child->Left() + child->Width(), child->Top() + child->Height()};
    InvalidateRect(FHandle, &r, FALSE);
}

void TForm::WndProc(TMessage& m) {
    HWND window = FHandle;
    if (window && platform::win32::FormChildMessage(*this, window, m)) return;
    // Frames invalidate the picture alone and never ask for these: they come
    // when the system finds the window in view again (a host shown, restored).
    if (window && (m.Msg == WM_NCPAINT || m.Msg == WM_ERASEBKGND || (m.Msg == WM_SHOWWINDOW && m.WParam)))
        platform::win32::NoteRepaintByTheSystem(window);
    switch (m.Msg) {
        case WM_ERASEBKGND: {
            // Everything but the images' pictures: those are painted over,
            // never erased first, so they do not flicker.
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            const int saved = SaveDC(dc);
            for (int i = 0; i < ControlCount(); ++i)
                if (auto* image = dynamic_cast<TImage*>(Control(i))) {
                    const RECT c = CoveredRect(image);
                    ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
                }
            RECT client;
            GetClientRect(window, &client);
            HBRUSH brush = CreateSolidBrush(ToColorRef(FColor));
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            RestoreDC(dc, saved);
            m.Result = 1;
            return;
        }
        case WM_PAINT: {
            // One blit of each image's DIB section, 1:1 at its top-left corner.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            for (int i = 0; i < ControlCount(); ++i) {
                auto* image = dynamic_cast<TImage*>(Control(i));
                if (!image) continue;
                const RECT c = CoveredRect(image);
                if (c.right <= c.left || c.bottom <= c.top) continue;
                HDC memory = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(memory, image->Picture()->Bitmap()->NativeStore()->handle);
                BitBlt(dc, c.left, c.top, c.right - c.left, c.bottom - c.top, memory, 0, 0, SRCCOPY);
                SelectObject(memory, old);
                DeleteDC(memory);
            }
            EndPaint(window, &ps);
            m.Result = 0;
            return;
        }
        case WM_SIZE:
            if (m.WParam != SIZE_MINIMIZED) {
                RECT outer;
                GetWindowRect(window, &outer);
                SetBounds(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
                if (platform::backend::InsideWorkerWait()) {
                    // A frame is being rendered into the bitmap that the resize
                    // handler would reallocate: handle it once the frame is done.
                    if (!FResizePending) FResizePending = PostMessageW(window, kDeferredResize, 0, 0) != 0;
                } else {
                    ClientResized();
                }
            }
            m.Result = 0;
            return;
        case WM_MOVE:
            if (!IsIconic(window)) {
                RECT outer;
                GetWindowRect(window, &outer);
                SetBounds(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
            }
            break;
        case kDeferredResize:
            FResizePending = false;
            ClientResized();
            m.Result = 0;
            return;
        case WM_DISPLAYCHANGE:
            // Sent, perhaps while a frame is being rendered: whatever follows
            // from it runs from the message loop.
            platform::win32::NoteDisplayChange();
            if (!FParentWindow && FWindowState == wsMaximized) PostMessageW(window, kRefitMaximized, 0, 0);
            break;
        case kRefitMaximized:
            RefitMaximized(window);
            m.Result = 0;
            return;
        case WM_SETCURSOR:
            if (LOWORD(m.LParam) == HTCLIENT) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(window, &p);
                TControl* control = ControlAt(*this, p.x, p.y);
                if (control && control->Cursor() == crNone) {
                    ::SetCursor(nullptr);
                    m.Result = TRUE;
                    return;
                }
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            const int x = static_cast<short>(LOWORD(m.LParam));
            const int y = static_cast<short>(HIWORD(m.LParam));
            TMouseButton button = mbLeft;
            if (m.Msg == WM_RBUTTONDOWN || m.Msg == WM_RBUTTONDBLCLK) button = mbRight;
            if (m.Msg == WM_MBUTTONDOWN || m.Msg == WM_MBUTTONDBLCLK) button = mbMiddle;
            TShiftState shift = MouseShift(m.WParam);
            if (m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK) shift |= ssDouble;
            TControl* control = ControlAt(*this, x, y);
            if (control && control->OnMouseDown)
                control->OnMouseDown(control, button, shift, x - control->Left(), y - control->Top());
            m.Result = 0;
            return;
        }
        case WM_MOUSEMOVE: {
            const int x = static_cast<short>(LOWORD(m.LParam));
            const int y = static_cast<short>(HIWORD(m.LParam));
            TControl* control = ControlAt(*this, x, y);
            if (control && control->OnMouseMove)
                control->OnMouseMove(control, MouseShift(m.WParam), x - control->Left(), y - control->Top());
            m.Result = 0;
            return;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            auto key = static_cast<std::uint16_t>(m.WParam);
            const TShiftState shift = KeyShift();
            // Tab without Ctrl and Alt moves the focus between controls; the
            // form's key event never sees it.
            if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
                m.Result = 0;
                return;
            }
            if (OnKeyDown) OnKeyDown(this, key, shift);
            if (key == 0) {
                m.Result = 0;
                return;
            }
            break;
        }
        case WM_CLOSE:
            Close();
            m.Result = 0;
            return;
        default:
            break;
    }
    m.Result = window ? DefWindowProcW(window, m.Msg, m.WParam, m.LParam) : 0;
}
