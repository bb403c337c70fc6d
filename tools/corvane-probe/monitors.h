// The probe's commands about monitors and display scaling: the monitors the
// system reports, a display change sent to a process's windows, moving a
// window, and the scaling awareness and DPI of a window or the system.
// Windows only; depends on nothing of the program it probes.
#pragma once

#include <string>
#include <vector>

namespace probe {

// Runs the command when it is one of these; false when it is not.
bool RunMonitorCommand(const std::vector<std::string>& fields);

}  // namespace probe
