// The probe's commands about monitors and display scaling: the monitors the
// system reports, a display change sent to a process's windows, moving a
// window, and the scaling awareness and DPI of a window or the system.
// Windows only; depends on nothing of the program it probes.
#pragma once

#include <vector>

#include "command.h"

namespace probe {

// monitors, physical, display-change, move, dpi-awareness and dpi.
const std::vector<Command>& MonitorCommands();

}  // namespace probe
