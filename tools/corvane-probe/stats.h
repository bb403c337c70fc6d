// The resource figures of a running process for the soak tests: memory, threads, handles.
// Windows-only tool code; no engine or platform dependency.
#pragma once

#include <string>

namespace probe {

// "stats WORKING-SET PRIVATE-BYTES THREADS HANDLES GDI-OBJECTS USER-OBJECTS"
// (bytes and counts, decimal) or "error CODE". Where the system does not count
// another process's handles (Wine), HANDLES is what its process list says
// (Wine: the entries of the handle table, which grows in powers of two).
std::string ProcessStats(unsigned long pid);

}  // namespace probe
