// The resource figures of a running process for the soak tests: memory, threads, handles.
// Windows-only tool code; no engine or platform dependency.
#pragma once

#include <string>

namespace probe {

// "stats WORKING-SET PRIVATE-BYTES THREADS HANDLES GDI-OBJECTS USER-OBJECTS"
// (bytes and counts, decimal) or "error CODE".
std::string ProcessStats(unsigned long pid);

}  // namespace probe
