// Windows of other programs: drawing into one (a screen saver daemon's window,
// the root window), asking after one (a preview's host, the window in front)
// and disabling or activating one. Portable header: windows are opaque handles.
// The Win32 and X11 backends define these; Wayland shows a client no other
// client's windows, and the headless double has none.
#pragma once

#include "Forms.h"

namespace platform {

// The form draws into `window`, a window of another client: the program never
// makes, moves, maps or destroys it, and follows its size. Call before the
// form's handle is made; a window that does not exist raises Exception then.
// X11 only.
void UseForeignWindow(TForm* form, TWindowHandle window);
// The whole screen's window. X11 only.
TWindowHandle ScreenRootWindow();

// The window that a number on the command line names (a screen-saver host
// passes its window so). On Windows handles are 32-bit numbers, sign-extended
// on 64-bit Windows; X11 window ids are unsigned 32-bit numbers. The number
// comes from outside: ask WindowExists before using the window.
TWindowHandle WindowFromNumber(int number);
// Whether `window` names a window that exists now (null never does).
bool WindowExists(TWindowHandle window);
// The size of `window` on the screen, its frame included; 0 x 0 when it does
// not exist.
void GetWindowSize(TWindowHandle window, int& width, int& height);

// The window of any program that takes the user's input now, or null (always
// null where the window system has no such notion for a client: X11).
TWindowHandle ForegroundWindow();
// Lets `window` take the user's mouse and keyboard input again, or stops it
// from taking any (the window behind a modal dialog). Nothing on X11.
void EnableWindowInput(TWindowHandle window, bool enable);
// Brings `window` to the front and gives it the input, as far as the system
// lets a program do so. Nothing on X11.
void ActivateWindow(TWindowHandle window);

}  // namespace platform
