// The X connection, its error handlers, the watched windows and why the
// loop ends (the signal pipe is the POSIX base's). X11 backend only.
#include "display.h"

#include <X11/Xproto.h>
#include <X11/extensions/XShm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "../posix/socket_loop.h"
#include "state.h"

namespace platform::x11 {

namespace {

// Errors are not Xlib's dump and exit: an error about a window that we draw
// into means it has gone (its owner destroyed it), which ends the program
// normally; anything else is reported in one line and ends it with code 1.
int OnXError(Display* dpy, XErrorEvent* e) {
    State& s = Backend();
    // Serials grow by one per request; the difference keeps its order
    // across the wrap of a 32-bit serial.
    if (s.trapDepth > 0 && static_cast<long>(e->serial - s.trapFirstRequest) >= 0) {
        if (!s.trappedError) s.trappedError = e->error_code;
        return 0;
    }
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && s.watched.count(e->resourceid)) {
        s.windowLost = true;
        return 0;
    }
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && s.forgotten.count(e->resourceid)) return 0;
    if (s.fatalError) return 0;  // one line is enough
    char text[160] = "";
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "corvane: X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code, e->minor_code,
                 e->resourceid);
    s.fatalError = true;
    return 0;
}

// The display went away (the server ended or the connection broke). Xlib
// cannot go on after this handler, and there is nothing left to show: end at
// once. Shared memory was marked for removal when it was attached, so the
// system frees it with the process.
int OnIOError(Display*) { ::_exit(0); }

}  // namespace

void OpenDisplay() {
    State& s = Backend();
    if (s.display) return;
    // The ending signals are caught first: one that comes while the server
    // is still being reached ends the program at once.
    platform::posix::CatchEndingSignals(true);

    const char* name = std::getenv("DISPLAY");
    s.displayName = name ? name : "";
    s.display = XOpenDisplay(nullptr);
    if (!s.display) {
        platform::posix::ConnectionFailed();
        throw Exception("cannot open display \"" + s.displayName + "\"");
    }
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnIOError);
    platform::posix::SignalsEndTheLoop();

    int major = 0, minor = 0;
    Bool pixmaps = False;
    s.shmUsable = XShmQueryExtension(s.display) && XShmQueryVersion(s.display, &major, &minor, &pixmaps);
    if (s.shmUsable) s.shmCompletion = XShmGetEventBase(s.display) + ShmCompletion;

}

Display* Connection() { return Backend().display; }
String DisplayName() { return Backend().displayName; }

String WindowText(Window window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(window));
    return text;
}

void UseForeignWindow(TForm* form, Window window) { Backend().foreignWindows[form] = window; }

Window ForeignWindowOf(const TForm* form) {
    const auto it = Backend().foreignWindows.find(form);
    return it == Backend().foreignWindows.end() ? 0 : it->second;
}

ErrorTrap::ErrorTrap() : FOuterFirstRequest(Backend().trapFirstRequest), FOuterError(Backend().trappedError) {
    // An error of an earlier request that arrives meanwhile (a put to a
    // window that has just gone) takes the usual course: it is neither taken
    // for the trapped requests' nor lost.
    State& s = Backend();
    ++s.trapDepth;
    s.trapFirstRequest = NextRequest(s.display);
    s.trappedError = 0;
}

ErrorTrap::~ErrorTrap() {
    State& s = Backend();
    // An inner trap's requests are the outer one's too.
    const int inner = s.trappedError;
    --s.trapDepth;
    s.trapFirstRequest = FOuterFirstRequest;
    s.trappedError = FOuterError ? FOuterError : inner;
}

int ErrorTrap::Sync() {
    XSync(Backend().display, False);
    return Backend().trappedError;
}

int ErrorTrap::ErrorSoFar() const { return Backend().trappedError; }

void WatchWindow(Window window) { Backend().watched.insert(window); }
void ForgetWindow(Window window) {
    if (Backend().watched.erase(window)) Backend().forgotten.insert(window);
}
void WindowDestroyed(Window window) {
    if (Backend().watched.count(window)) Backend().windowLost = true;
}

bool MustEnd() { return Backend().windowLost || Backend().fatalError || platform::posix::Signalled(); }
int ExitCode() { return Backend().fatalError ? 1 : 0; }

bool ShmUsable() { return Backend().shmUsable; }
void DisableShm() { Backend().shmUsable = false; }
int ShmCompletionEvent() { return Backend().shmCompletion; }

}  // namespace platform::x11
