// The timers, the signal pipe and the wait of the main thread's loop, for the
// POSIX backends that wait on one connection. POSIX base; no window system's header.
#include "socket_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "../common/backend.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"

using platform::posix::Clock;

struct TTimer::Native {
    TTimer* timer;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

namespace {

// Everything the loop keeps. The timers and the quit request belong to the
// main thread; the pipe and the flags are shared with the signal handler.
// The pipe and the handlers live from CatchEndingSignals to
// ReleaseEndingSignals; the state itself is never freed, so components
// destroyed at process exit can still disarm their timers.
struct SocketLoop {
    std::vector<TTimer::Native*> armedTimers;
    bool quitPosted = false;
    int signalPipe[2] = {-1, -1};
    volatile sig_atomic_t signalled = 0;
    // Set after the handler's byte is written: the pipe may hold bytes.
    volatile sig_atomic_t piped = 0;
    volatile sig_atomic_t endAtOnce = 0;
    // The exit code of a signal that ends the process at once: 0 while the
    // window system is being reached, 1 once it could not be.
    volatile sig_atomic_t earlyExitCode = 0;
};
SocketLoop& loop = *new SocketLoop;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
    if (loop.endAtOnce) ::_exit(loop.earlyExitCode);
    loop.signalled = 1;
    const char byte = 1;
    const int saved = errno;
    (void)!::write(loop.signalPipe[1], &byte, 1);
    loop.piped = 1;
    errno = saved;
}

}  // namespace

namespace platform::posix {

void FireDueTimers() {
    const auto now = Clock::now();
    std::vector<TTimer*> due;
    for (TTimer::Native* t : loop.armedTimers) {
        if (t->due <= now) {
            due.push_back(t->timer);
            t->due += t->interval;
            if (t->due <= now) t->due = now + t->interval;
        }
    }
    for (TTimer* timer : due) {
        // A handler may have disarmed or destroyed a later timer of this round.
        const bool stillArmed = std::any_of(loop.armedTimers.begin(), loop.armedTimers.end(),
                                            [&](TTimer::Native* t) { return t->timer == timer; });
        if (stillArmed) timer->Tick();
    }
}

Clock::time_point NextTimerDue() {
    Clock::time_point next = Clock::time_point::max();
    for (TTimer::Native* t : loop.armedTimers) next = std::min(next, t->due);
    return next;
}

bool QuitPosted() { return loop.quitPosted; }

void CatchEndingSignals(bool endsAtOnce) {
    if (::pipe2(loop.signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Exception("cannot make a pipe: " + SysErrorMessage(errno));
    loop.signalled = 0;
    loop.piped = 0;
    loop.earlyExitCode = 0;
    loop.endAtOnce = endsAtOnce ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kEndingSignals) sigaction(s, &action, nullptr);
}

void ReleaseEndingSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaction(s, &action, nullptr);
    for (int& end : loop.signalPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
    loop.signalled = 0;
    loop.piped = 0;
    loop.endAtOnce = 0;
    loop.earlyExitCode = 0;
    loop.quitPosted = false;
}

void SignalsEndTheLoop() { loop.endAtOnce = 0; }

void ConnectionFailed() { loop.earlyExitCode = 1; }

bool Signalled() { return loop.signalled != 0; }

bool EndRequested(bool (*mustEnd)()) {
    // Read only after a signal: the loop asks this twice a round, and an
    // empty pipe's read is a system call that fails. A byte written after the
    // flag is read here has its flag set after it too, so it is read next time;
    // until then it wakes the wait.
    if (loop.piped) {
        loop.piped = 0;
        char buffer[64];
        while (::read(loop.signalPipe[0], buffer, sizeof buffer) > 0) {
        }
    }
    if (!mustEnd()) return false;
    Application->Terminate();
    return true;
}

bool WaitForInput(int connection, Clock::time_point wake, bool untilWritable) {
    const short events = static_cast<short>(POLLIN | (untilWritable ? POLLOUT : 0));
    pollfd fds[2] = {{loop.signalPipe[0], POLLIN, 0}, {connection, events, 0}};
    timespec timeout{};
    timespec* limit = nullptr;
    if (wake != Clock::time_point::max()) {
        const auto wait = std::max(Clock::duration::zero(), wake - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
        timeout.tv_nsec = static_cast<long>(ns % 1000000000);
        limit = &timeout;
    }
    const int ready = ::ppoll(fds, 2, limit, nullptr);
    return ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace platform::posix

namespace platform::backend {

bool ArmTimer(TTimer* timer, TTimer::Native*& native, unsigned interval) {
    const std::chrono::milliseconds period(interval);
    native = new TTimer::Native{timer, period, Clock::now() + period};
    loop.armedTimers.push_back(native);
    return true;
}

void DisarmTimer(TTimer::Native*& native) {
    if (!native) return;
    loop.armedTimers.erase(std::remove(loop.armedTimers.begin(), loop.armedTimers.end(), native),
                           loop.armedTimers.end());
    delete native;
    native = nullptr;
}

void PostQuit() { loop.quitPosted = true; }

}  // namespace platform::backend
