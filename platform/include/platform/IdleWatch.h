// Being told when the user has left the input alone for a while: the window
// system's own count of idle time, which honours whatever asks it not to idle.
// Portable header; only the Wayland backend defines it.
#pragma once

#include <functional>

#include "SysUtils.h"

namespace platform {

// Calls `idled` on the loop's thread each time `seconds` pass without input
// (never while something keeps the desktop from idling), until the program
// ends. Raises Exception with a one-line reason when the window system tells
// no idle time. Returns the name of what tells it (for the user's log).
String WatchIdle(unsigned seconds, std::function<void()> idled);

}  // namespace platform
