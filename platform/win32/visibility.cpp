// Whether a form's window can be seen on Windows: shown (with every window it
// is part of) and neither it nor its top-level window minimised. Win32 backend only.
#include <windows.h>

#include "../common/backend.h"

bool platform::backend::FormSeen(const TForm* form) {
    if (!form->HandleAllocated()) return true;
    const HWND window = const_cast<TForm*>(form)->Handle();
    const HWND top = GetAncestor(window, GA_ROOT);
    return IsWindowVisible(window) && !IsIconic(window) && !(top && IsIconic(top));
}
