// Drawing into a window of another program (a screen saver daemon's window,
// the root window) on the window systems that allow it. Portable header;
// only the X11 backend defines these.
#pragma once

#include "Forms.h"

namespace platform {

// The form draws into `window`, a window of another client: the program never
// makes, moves, maps or destroys it, and follows its size. Call before the
// form's handle is made; a window that does not exist raises Exception then.
void UseForeignWindow(TForm* form, TWindowHandle window);
// The whole screen's window.
TWindowHandle ScreenRootWindow();

}  // namespace platform
