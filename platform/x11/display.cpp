// The X connection, its error handlers, the watched windows and why the
// loop ends (the signal pipe is the POSIX base's). X11 backend only.
#include "display.h"

#include <X11/Xproto.h>
#include <X11/extensions/XShm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "../posix/socket_loop.h"

namespace platform::x11 {

namespace {

Display* display = nullptr;
String displayName;
bool shmUsable = false;
int shmCompletion = -1;

std::set<Window> watched;
// Windows no longer drawn into: a late error of a request to one (a put made
// just before it went) is no news.
std::set<Window> forgotten;
bool windowLost = false;
bool fatalError = false;
std::map<const TForm*, Window> foreignWindows;

// The innermost trap: the serial of its first request, and the first error
// of a request from there on. Errors of earlier requests are not its own.
int trapDepth = 0;
unsigned long trapFirstRequest = 0;
int trappedError = 0;

// Errors are not Xlib's dump and exit: an error about a window that we draw
// into means it has gone (its owner destroyed it), which ends the program
// normally; anything else is reported in one line and ends it with code 1.
int OnXError(Display* dpy, XErrorEvent* e) {
    // Serials grow by one per request; the difference keeps its order
    // across the wrap of a 32-bit serial.
    if (trapDepth > 0 && static_cast<long>(e->serial - trapFirstRequest) >= 0) {
        if (!trappedError) trappedError = e->error_code;
        return 0;
    }
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && watched.count(e->resourceid)) {
        windowLost = true;
        return 0;
    }
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && forgotten.count(e->resourceid)) return 0;
    if (fatalError) return 0;  // one line is enough
    char text[160] = "";
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "corvane: X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code, e->minor_code,
                 e->resourceid);
    fatalError = true;
    return 0;
}

// The display went away (the server ended or the connection broke). Xlib
// cannot go on after this handler, and there is nothing left to show: end at
// once. Shared memory was marked for removal when it was attached, so the
// system frees it with the process.
int OnIOError(Display*) { ::_exit(0); }

}  // namespace

void OpenDisplay() {
    if (display) return;
    // The ending signals are caught first: one that comes while the server
    // is still being reached ends the program at once.
    platform::posix::CatchEndingSignals(true);

    const char* name = std::getenv("DISPLAY");
    displayName = name ? name : "";
    display = XOpenDisplay(nullptr);
    if (!display) {
        platform::posix::ConnectionFailed();
        throw Exception("cannot open display \"" + displayName + "\"");
    }
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnIOError);
    platform::posix::SignalsEndTheLoop();

    int major = 0, minor = 0;
    Bool pixmaps = False;
    shmUsable = XShmQueryExtension(display) && XShmQueryVersion(display, &major, &minor, &pixmaps);
    if (shmUsable) shmCompletion = XShmGetEventBase(display) + ShmCompletion;

}

Display* Connection() { return display; }
String DisplayName() { return displayName; }

String WindowText(Window window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(window));
    return text;
}

void UseForeignWindow(TForm* form, Window window) { foreignWindows[form] = window; }

Window ForeignWindowOf(const TForm* form) {
    const auto it = foreignWindows.find(form);
    return it == foreignWindows.end() ? 0 : it->second;
}

ErrorTrap::ErrorTrap() : FOuterFirstRequest(trapFirstRequest), FOuterError(trappedError) {
    // An error of an earlier request that arrives meanwhile (a put to a
    // window that has just gone) takes the usual course: it is neither taken
    // for the trapped requests' nor lost.
    ++trapDepth;
    trapFirstRequest = NextRequest(display);
    trappedError = 0;
}

ErrorTrap::~ErrorTrap() {
    // An inner trap's requests are the outer one's too.
    const int inner = trappedError;
    --trapDepth;
    trapFirstRequest = FOuterFirstRequest;
    trappedError = FOuterError ? FOuterError : inner;
}

int ErrorTrap::Sync() {
    XSync(display, False);
    return trappedError;
}

int ErrorTrap::ErrorSoFar() const { return trappedError; }

void WatchWindow(Window window) { watched.insert(window); }
void ForgetWindow(Window window) {
    if (watched.erase(window)) forgotten.insert(window);
}
void WindowDestroyed(Window window) {
    if (watched.count(window)) windowLost = true;
}

bool MustEnd() { return windowLost || fatalError || platform::posix::Signalled(); }
int ExitCode() { return fatalError ? 1 : 0; }

bool ShmUsable() { return shmUsable; }
void DisableShm() { shmUsable = false; }
int ShmCompletionEvent() { return shmCompletion; }

}  // namespace platform::x11
