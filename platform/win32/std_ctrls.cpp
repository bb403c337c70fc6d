// Windowed controls on Win32: push buttons (owner-drawn) and check boxes are
// windows of the system's BUTTON class (common controls 6, themed), panels are
// windows of our own class that paint their bevel and their images. Each
// control's window carries the control; notifications go through the parent
// to the control. Win32 backend only.
#include <windows.h>
// The canvas method, not the system's macro for TextOutW.
#undef TextOut
#include <commctrl.h>

#include <algorithm>

#include "../common/callback_guard.h"
#include "child_windows.h"
#include "gdi_font.h"
#include "pixel_store.h"
#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "state.h"
#include "system_library.h"
#include "wide.h"

// Gives each windowed control a child window and routes what happens there back to the control.
// Create makes the window, stores the control in a window property and, for BUTTON windows, puts
// ButtonProc in front of the system's procedure. The window procedures and message handlers find
// the control again with ControlOf. Notifications arrive at the parent window, where
// ChildControlMessage turns them into Notify calls or painting. FHandle and the property refer to
// each other until Forget clears both on WM_NCDESTROY; Native stays until Destroy.
struct TWindowedControl::Native {
    WNDPROC systemProc = nullptr;  // the BUTTON class's own procedure
    HFONT font = nullptr;
};

namespace {

constexpr wchar_t kControlProp[] = L"CorvaneControl";
// Kept on the root window: the handle of the child that last reported the focus. It can outlast
// that child, so FormChildMessage checks it before use.
constexpr wchar_t kActiveProp[] = L"CorvaneActiveControl";
constexpr wchar_t kPanelClass[] = L"TPanel";

// Runs its body once per process. If the library or the function cannot be found, the step is
// skipped and controls are still made.
void InitControls() {
    static const bool done = [] {
        using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        const HMODULE comctl32 = platform::win32::LoadCommonControlsLibrary();
        const auto init = comctl32 ? reinterpret_cast<InitFn>(
                                         reinterpret_cast<void*>(GetProcAddress(comctl32, "InitCommonControlsEx")))
                                   : nullptr;
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
        if (init) init(&icc);
        return true;
    }();
    (void)done;
}

// The part of an image that its bitmap covers, in its parent's coordinates.
RECT CoveredRect(TImage* image) {
    // An image of 100x50 at (10, 20) with a bitmap of 64x80 gives {10, 20, 74, 70}. Without pixel
    // memory the rectangle is empty.
    TBitmap* bitmap = image->Picture()->Bitmap();
    const int width = bitmap->NativeStore() ? std::min(image->Width(), bitmap->Width()) : 0;
    const int height = bitmap->NativeStore() ? std::min(image->Height(), bitmap->Height()) : 0;
    return RECT{image->Left(), image->Top(), image->Left() + width, image->Top() + height};
}

// Goes down into nested containers, so buttons inside panels are reached too. It only marks them;
// the painting comes later as WM_DRAWITEM to their parent.
void InvalidateButtons(const TWinControl* container) {
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TWindowedControl*>(container->Control(i))) {
            if (dynamic_cast<TButton*>(c) && c->HandleAllocated()) InvalidateRect(c->Handle(), nullptr, FALSE);
            InvalidateButtons(c);
        }
}

}  // namespace

struct ControlWindows {
    static TWindowedControl::Native& NativeOf(TWindowedControl& c) {
        if (!c.FNative) c.FNative = new TWindowedControl::Native;
        return *c.FNative;
    }

    // The control is read before the property goes, as it cannot be found afterwards. FHandle is
    // cleared only if it still names this window.
    static void Forget(HWND window) {
        TWindowedControl* control = platform::win32::ControlOf(window);
        RemovePropW(window, kControlProp);
        if (control && control->FHandle == window) control->FHandle = nullptr;
    }

    static LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        TWindowedControl* control = platform::win32::ControlOf(window);
        // Taken before Forget runs: after it ControlOf finds nothing, and WM_NCDESTROY would miss
        // the BUTTON class's own procedure.
        WNDPROC system = control && control->FNative ? control->FNative->systemProc : nullptr;
        if (message == WM_NCDESTROY) Forget(window);
        // The second press of a double click is a press like the first: the
        // system's button would only report it as a double click (BS_NOTIFY,
        // owner-drawn), so a check box clicked twice quickly would change once.
        if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
        if (!system) return DefWindowProcW(window, message, wParam, lParam);
        return CallWindowProcW(system, window, message, wParam, lParam);
    }

    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Null while CreateWindowExW is still running, since Create sets the property only
        // afterwards; those first messages get the default handling.
        auto* panel = dynamic_cast<TPanel*>(platform::win32::ControlOf(window));
        LRESULT result = 0;
        try {
            if (panel && platform::win32::ChildControlMessage(window, message, wParam, lParam, result)) return result;
            if (panel) switch (message) {
                    case WM_ERASEBKGND:
                    case WM_PRINTCLIENT: {
                        HDC dc = reinterpret_cast<HDC>(wParam);
                        const int saved = SaveDC(dc);
                        // Images have no window that would clip the fill, so their areas are cut
                        // out by hand. Erasing then leaves them alone until they are drawn again,
                        // which avoids flicker.
                        for (int i = 0; i < panel->ControlCount(); ++i)
                            if (auto* image = dynamic_cast<TImage*>(panel->Control(i))) {
                                const RECT c = CoveredRect(image);
                                ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
                            }
                        RECT client;
                        GetClientRect(window, &client);
                        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
                        // Ends the exclusion before PaintPanel; otherwise the images would be
                        // clipped away exactly where they belong.
                        RestoreDC(dc, saved);
                        // No WM_PAINT follows a print request, so the images and bevels are drawn
                        // here at once.
                        if (message == WM_PRINTCLIENT) PaintPanel(*panel, window, dc);
                        return 1;
                    }
                    case WM_PAINT: {
                        PAINTSTRUCT ps;
                        // BeginPaint sends a pending WM_ERASEBKGND to this same procedure first,
                        // so the background is filled before PaintPanel draws over it.
                        HDC dc = BeginPaint(window, &ps);
                        PaintPanel(*panel, window, dc);
                        EndPaint(window, &ps);
                        return 0;
                    }
                    default: break;
                }
        } catch (...) {
            // An exception must not travel through the system code that called this procedure; it
            // is reported here and the message answered with 0.
            platform::ReportInCallback(panel);
            return 0;
        }
        if (message == WM_NCDESTROY) Forget(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // The images 1:1 from their top-left corners, then the bevels.
    static void PaintPanel(TPanel& panel, HWND window, HDC dc) {
        for (int i = 0; i < panel.ControlCount(); ++i) {
            auto* image = dynamic_cast<TImage*>(panel.Control(i));
            if (!image) continue;
            const RECT c = CoveredRect(image);
            if (c.right <= c.left || c.bottom <= c.top) continue;
            // From the bitmap's own canvas: a bitmap can be in one device context only.
            HDC source = image->Canvas()->Handle();
            if (source) BitBlt(dc, c.left, c.top, c.right - c.left, c.bottom - c.top, source, 0, 0, SRCCOPY);
        }
        RECT r;
        GetClientRect(window, &r);
        // A bevel that is drawn moves the next one inwards; bvNone takes no room. On a 100x40
        // panel with a bevel width of 2, the outer edge is {0, 0, 100, 40} and the inner {2, 2,
        // 98, 38}; with no outer bevel the inner one gets the full rectangle.
        for (TBevelCut cut : {panel.BevelOuter(), panel.BevelInner()}) {
            if (cut == bvNone) continue;
            DrawEdge(dc, &r, cut == bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            InflateRect(&r, -panel.BevelWidth(), -panel.BevelWidth());
        }
    }

    static void Create(TWindowedControl& c, HWND parent) {
        // Calling again while the window exists changes nothing, and without a parent nothing is
        // made.
        if (c.FHandle || !parent) return;
        InitControls();
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        const wchar_t* cls = L"BUTTON";
        if (dynamic_cast<TPanel*>(&c)) {
            static const bool registered = [instance] {
                WNDCLASSW wc{};
                wc.lpfnWndProc = PanelProc;
                wc.hInstance = instance;
                wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
                wc.lpszClassName = kPanelClass;
                return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
            }();
            if (!registered) throw EOutOfResources("Error creating window class: " + SysErrorMessage(static_cast<int>(GetLastError())));
            cls = kPanelClass;
            style |= WS_CLIPCHILDREN;
        } else if (dynamic_cast<TCheckBox*>(&c)) {
            // BS_CHECKBOX does not toggle by itself: a click only notifies, and the mark changes
            // through BM_SETCHECK. BS_NOTIFY is needed for the focus notifications.
            style |= BS_CHECKBOX | BS_NOTIFY;
        } else {
            style |= BS_OWNERDRAW | BS_NOTIFY;
        }
        if (c.TabStop()) style |= WS_TABSTOP;
        // A reference, so that the increment below reaches the shared state and each new window
        // gets the next id, from 100 on. Messages are matched to controls by window handle, not by
        // this id.
        int& nextId = platform::win32::Backend().nextControlId;
        HWND window = CreateWindowExW(0, cls, platform::win32::Widen(c.Caption()).c_str(), style, c.Left(), c.Top(),
                                      c.Width(), c.Height(), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
                                      instance, nullptr);
        if (!window) throw EOutOfResources("Error creating window: " + SysErrorMessage(static_cast<int>(GetLastError())));
        // Must come before ButtonProc is installed, because that procedure finds the control, and
        // through it the system's procedure, by this property.
        SetPropW(window, kControlProp, &c);
        c.FHandle = window;
        TWindowedControl::Native& native = NativeOf(c);
        if (cls != kPanelClass)
            native.systemProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc)));
        // Text in the form's font.
        if (TForm* form = c.ParentForm()) {
            // Native survives a window that was destroyed along with its parent, so a font from
            // the earlier window may still be here.
            if (native.font) DeleteObject(native.font);
            native.font = platform::win32::MakeGdiFont(*form->Font());
            SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(native.font), FALSE);
        }
        // A new window starts unchecked; this brings over a state that was set before it existed.
        if (auto* box = dynamic_cast<TCheckBox*>(&c))
            SendMessageW(window, BM_SETCHECK, box->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    static HFONT FontOf(TWindowedControl& c) { return c.FNative ? c.FNative->font : nullptr; }

    static void Destroy(TWindowedControl& c) {
        // The window goes first: ButtonProc still needs Native for the last messages, and the
        // window uses the font until then.
        if (c.FHandle) DestroyWindow(c.FHandle);  // WM_NCDESTROY forgets it
        c.FHandle = nullptr;
        if (c.FNative) {
            if (c.FNative->font) DeleteObject(c.FNative->font);
            delete c.FNative;
            c.FNative = nullptr;
        }
    }
};

TWindowedControl::~TWindowedControl() { ControlWindows::Destroy(*this); }

void TWindowedControl::CreateHandle(TWindowHandle parentWindow) { ControlWindows::Create(*this, parentWindow); }

void TWindowedControl::Invalidate() {
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWindowedControl::InvalidateChild(TControl* child) {
    if (!FHandle) return;
    RECT r{child->Left(), child->Top(), child->Left() + child->Width(), child->Top() + child->Height()};
    InvalidateRect(FHandle, &r, FALSE);
}

void TWindowedControl::SetFocus() {
    if (FHandle) ::SetFocus(FHandle);
}

// GetFocus can return null, which would otherwise equal the null handle of a control without a
// window.
bool TWindowedControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// Without a window nothing is lost: Create passes the caption when it makes one. Bounds and check
// state work the same way.
void TWindowedControl::ApplyCaption() {
    if (FHandle) SetWindowTextW(FHandle, platform::win32::Widen(FCaption).c_str());
}

void TWindowedControl::ApplyBounds() {
    if (FHandle) SetWindowPos(FHandle, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCheckBox::ApplyChecked() {
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

namespace platform::win32 {

TWindowedControl* ControlOf(HWND window) {
    // The property holds a TWindowedControl pointer as an untyped handle. Storing a pointer to
    // another type there would make this cast wrong.
    return window ? static_cast<TWindowedControl*>(GetPropW(window, kControlProp)) : nullptr;
}

// True means the message is dealt with and `result` is the answer; on false `result` is left
// untouched. Forms and panels share this, each for its direct children.
bool ChildControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND: {
            TWindowedControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
            // Menu and accelerator commands carry no window handle, so they end here and stay with
            // the caller.
            if (!control) return false;
            result = 0;
            switch (HIWORD(wParam)) {
                case BN_CLICKED: control->Notify(ncClicked); break;
                case BN_SETFOCUS:
                    // Stored on the root window, not on `window`, which may be a panel, so that
                    // the form finds it when it is activated again.
                    SetPropW(GetAncestor(window, GA_ROOT), kActiveProp, reinterpret_cast<HANDLE>(lParam));
                    control->Notify(ncFocused);
                    if (TForm* form = control->ParentForm()) InvalidateButtons(form);
                    break;
                case BN_KILLFOCUS:
                    control->Notify(ncUnfocused);
                    if (TForm* form = control->ParentForm()) InvalidateButtons(form);
                    break;
                default: break;
            }
            return true;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            auto* button = dynamic_cast<TButton*>(ControlOf(item.hwndItem));
            if (!button || item.CtlType != ODT_BUTTON) return false;
            PaintButton(*button, item, ControlWindows::FontOf(*button));
            result = TRUE;
            return true;
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: {
            if (!ControlOf(reinterpret_cast<HWND>(lParam))) return false;
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            // A system brush, owned by the system: nobody may delete it. It matches the text
            // background set above.
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            return true;
        }
        default: return false;
    }
}

bool FormChildMessage(TForm& form, HWND window, TMessage& m) {
    LRESULT result = 0;
    if (ChildControlMessage(window, m.Msg, m.WParam, m.LParam, result)) {
        m.Result = result;
        return true;
    }
    if (m.Msg != WM_ACTIVATE && m.Msg != WM_SETFOCUS) return false;
    // Deactivation, or activation while minimized (a non-zero high word), must not move the focus.
    if (m.Msg == WM_ACTIVATE && (LOWORD(m.WParam) == WA_INACTIVE || HIWORD(m.WParam))) return false;
    const std::vector<TWindowedControl*> sequence = TWindowedControl::TabSequence(&form);
    if (sequence.empty()) return false;
    // The focus goes back to the control that had it, or to the first of the tab sequence.
    TWindowedControl* target = ControlOf(static_cast<HWND>(GetPropW(window, kActiveProp)));
    // The remembered window may be gone or its control no longer in the tab sequence; either way
    // the first control takes over. The sequence is known not to be empty here.
    if (!target || std::find(sequence.begin(), sequence.end(), target) == sequence.end()) target = sequence.front();
    target->SetFocus();
    m.Result = 0;
    return true;
}

}  // namespace platform::win32
