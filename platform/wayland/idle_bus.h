// GNOME's idle time on the session bus (org.gnome.Mutter.IdleMonitor, with
// the session manager's idle inhibition where one runs), through sd-bus, and
// the one descriptor the loop waits on for both the compositor and the bus.
// Wayland backend only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/SysUtils.h"

namespace platform::wayland {

// Asks Mutter's idle monitor to report `milliseconds` without input. False,
// with the reason in `why`, when there is no session bus or no idle monitor on it.
bool WatchMutterIdle(std::uint64_t milliseconds, std::function<void()> idled, String& why);

// What the loop waits on: the compositor's descriptor alone, or, while the
// bus is watched, one that is readable when either is.
int LoopDescriptor(int waylandFd);
// Handles what has come on the bus (nothing when it is not watched). When
// the bus has gone, says so in one line: no idle time can be learnt any more,
// and IdleBusLost is true from then on (the program ends with code 1).
void ProcessIdleBus();
bool IdleBusLost();

}  // namespace platform::wayland
