// The dialog step of the message loop, for forms that have controls taking
// the focus: Esc (no modifier) clicks the cancel button wherever the focus is,
// Enter (no modifier) the focused button or else the default button, Tab and
// Shift+Tab move along the tab sequence. Other keys, and every key of a form
// without such controls, go on to their window. Win32 backend only.
#include <windows.h>

#include <algorithm>

#include "../common/callback_guard.h"
#include "child_windows.h"
#include "platform/Forms.h"

namespace {

struct FindControl {
    TWindowedControl* found = nullptr;
};

BOOL CALLBACK FirstControl(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<FindControl*>(data);
    search->found = platform::win32::ControlOf(window);
    return search->found ? FALSE : TRUE;
}

TButton* FindButton(const TWinControl* container, bool cancel) {
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TWindowedControl*>(container->Control(i))) {
            auto* button = dynamic_cast<TButton*>(c);
            if (button && (cancel ? button->Cancel() : button->Default()) && button->HandleAllocated() &&
                IsWindowEnabled(button->Handle()))
                return button;
            if (TButton* inner = FindButton(c, cancel)) return inner;
        }
    return nullptr;
}

void ClickButton(TButton* button) {
    if (!button) return;
    try {
        button->Click();
    } catch (...) {
        platform::ReportInCallback(button);
    }
}

}  // namespace

namespace platform::win32 {

bool DialogKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    const WPARAM key = msg.wParam;
    if (key != VK_TAB && key != VK_ESCAPE && key != VK_RETURN) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (shift && key != VK_TAB) return false;

    // The form: through the focused control, or the first control in the window.
    TWindowedControl* focused = ControlOf(msg.hwnd);
    TWindowedControl* any = focused;
    if (!any) {
        FindControl search;
        EnumChildWindows(GetAncestor(msg.hwnd, GA_ROOT), FirstControl, reinterpret_cast<LPARAM>(&search));
        any = search.found;
    }
    TForm* form = any ? any->ParentForm() : nullptr;
    if (!form) return false;

    if (key == VK_ESCAPE) {
        ClickButton(FindButton(form, true));
        return true;
    }
    if (key == VK_RETURN) {
        auto* button = dynamic_cast<TButton*>(focused);
        ClickButton(button ? button : FindButton(form, false));
        return true;
    }
    const std::vector<TWindowedControl*> sequence = TWindowedControl::TabSequence(form);
    if (sequence.empty()) return true;
    auto at = std::find(sequence.begin(), sequence.end(), focused);
    std::size_t next = 0;
    if (at != sequence.end()) {
        const std::size_t i = static_cast<std::size_t>(at - sequence.begin());
        next = shift ? (i + sequence.size() - 1) % sequence.size() : (i + 1) % sequence.size();
    }
    sequence[next]->SetFocus();
    return true;
}

}  // namespace platform::win32
