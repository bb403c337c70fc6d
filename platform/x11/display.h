// The program's connection to the X display: opening it, its error handlers,
// the windows whose loss ends the program, MIT-SHM's availability and the
// wake-up pipe of the signals that end the program. X11 backend and the Linux
// program only; the engine never sees it.
#pragma once

#include <X11/Xlib.h>

#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace platform::x11 {

// Opens the display named by DISPLAY and installs the error handlers and the
// handlers of SIGTERM, SIGINT and SIGHUP. Raises Exception "cannot open
// display ..." when there is none.
void OpenDisplay();
// The connection; null before OpenDisplay.
Display* Connection();
// The display's name as the program was given it (for messages).
String DisplayName();

// Window ids travel through the portable layer as window handles.
inline TWindowHandle ToHandle(Window window) {
    return reinterpret_cast<TWindowHandle>(static_cast<std::uintptr_t>(window));
}
inline Window ToWindow(TWindowHandle handle) { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle)); }
// "0x1a00003".
String WindowText(Window window);

// The form draws into `window`, a window of another client (the screen
// saver's, the root window): the program never makes, moves, maps or
// destroys it, and follows its size. Call before the form's handle is made.
void UseForeignWindow(TForm* form, Window window);
Window ForeignWindowOf(const TForm* form);

// Collects the X errors of the requests made while it lives (by their serial
// numbers), instead of the handler's usual course; errors of requests made
// before it still take that course. Sync waits for the server and returns
// the first error code of the trapped requests (0 when none).
class ErrorTrap {
public:
    ErrorTrap();
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    int Sync();
    // The first error code of the trapped requests that the server has
    // answered so far (0 when none), without waiting: after a request with a
    // reply, its own error is known once the reply call returns.
    int ErrorSoFar() const;

private:
    unsigned long FOuterFirstRequest;
    int FOuterError;
};

// A window the program draws into: an error that says it no longer exists,
// or its destruction, ends the program normally.
void WatchWindow(Window window);
void ForgetWindow(Window window);
void WindowDestroyed(Window window);

// Why the loop must end: a watched window went away, an ending signal came,
// or an X error that the program cannot go on after (then the exit code is 1).
bool MustEnd();
int ExitCode();

// Whether images go through shared memory (MIT-SHM on a local server).
bool ShmUsable();
void DisableShm();
int ShmCompletionEvent();  // the event type of a finished XShmPutImage

}  // namespace platform::x11
