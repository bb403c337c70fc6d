// The main thread's loop for the POSIX backends that wait on one connection
// to their window system (X11, Wayland): its timers, the pipe that the ending
// signals write to, and the wait on both. POSIX base; no window system's header.
#pragma once

#include <chrono>

namespace platform::posix {

using Clock = std::chrono::steady_clock;

// Fires every timer that is due now, once each. A tick that falls due while
// its timer is late is not repeated.
void FireDueTimers();
// When the next timer falls due; Clock::time_point::max() when none is armed.
Clock::time_point NextTimerDue();
// Whether the loop has been asked to end (backend::PostQuit).
bool QuitPosted();

// Makes the signal pipe and catches SIGTERM, SIGINT and SIGHUP; raises
// Exception when there is no pipe to make. With `endAtOnce`, a signal ends the
// process at once with code 0 until SignalsEndTheLoop is called (nothing is
// held yet that needs releasing); after that, and without it, a signal is
// noted (Signalled) and wakes WaitForInput.
void CatchEndingSignals(bool endAtOnce);
// Gives the ending signals their default action again, closes the signal
// pipe and forgets a signal or quit request noted so far.
void ReleaseEndingSignals();
void SignalsEndTheLoop();
// The window system could not be reached: a signal that still ends the
// process at once ends it with code 1 (the failure's), not 0.
void ConnectionFailed();
bool Signalled();
// Empties the signal pipe, so that the next wait sleeps again; then, when
// `mustEnd` says the loop must end (a signal came, the connection is lost),
// asks the application to end and returns true.
bool EndRequested(bool (*mustEnd)());

// Sleeps until the signal pipe or `connection` (-1: none) has something to
// read, until `connection` can take more (only `untilWritable`: requests are
// waiting to be sent), or until `wake` (Clock::time_point::max(): no
// deadline). True when the connection is readable, has hung up or failed.
bool WaitForInput(int connection, Clock::time_point wake, bool untilWritable = false);

}  // namespace platform::posix
