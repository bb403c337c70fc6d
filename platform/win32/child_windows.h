// What the Win32 backend's windowed controls offer the rest of the backend:
// the messages a form passes on to its controls, the dialog keys of the
// message loop and the painting of buttons. Internal to the Win32 backend.
#pragma once

#include <windows.h>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace platform::win32 {

// The windowed control whose window this is, or null.
TWindowedControl* ControlOf(HWND window);

// Messages of a window that holds controls (a form or a panel) that concern
// those controls: their notifications, owner drawing, colours. True when
// handled, with `result` the answer.
bool ChildControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// ChildControlMessage for a form, plus the focus on activation for a form
// that has controls taking the focus.
bool FormChildMessage(TForm& form, HWND window, TMessage& m);

// The dialog step of the message loop for forms with controls: Esc clicks
// the cancel button, Enter the focused or the default button, Tab and
// Shift+Tab move the focus. True when the message was used up.
bool DialogKey(const MSG& msg);

// Paints an owner-drawn button.
void PaintButton(TButton& button, const DRAWITEMSTRUCT& item, HFONT font);

}  // namespace platform::win32
