// Whether a form's window can be seen on Windows: shown (with every window it
// is part of) and neither it nor any window it is part of minimised (a
// preview's host window, a host's top-level window). Win32 backend only.
#include <windows.h>

#include "../common/backend.h"

bool platform::backend::FormSeen(const TForm* form) {
    if (!form->HandleAllocated()) return true;
    const HWND window = const_cast<TForm*>(form)->Handle();
    // Visible only when every parent is shown too.
    if (!IsWindowVisible(window)) return false;
    for (HWND w = window; w;) {
        if (IsIconic(w)) return false;
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) break;
        w = GetParent(w);
    }
    return true;
}
