// The process's declaration of display-scaling awareness: which of the
// system's ways to declare it is tried, in which order, and what was declared.
// Portable header: no operating-system header; the system's functions come in as callables.
#pragma once

#include <functional>
#include <string>

// What the process told the system about its handling of display scaling.
enum TDpiDeclaration {
    ddNone,              // nothing: the system has no way to declare it, or refused every one
    ddPerMonitorV2,      // SetProcessDpiAwarenessContext(PER_MONITOR_AWARE_V2)
    ddPerMonitor,        // SetProcessDpiAwarenessContext(PER_MONITOR_AWARE)
    ddPerMonitorShcore,  // SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE) of shcore
    ddSystemAware,       // SetProcessDPIAware
};

// The system's declaring functions, empty where the system lacks one. Each
// returns true when the system accepted the declaration.
struct TDpiFunctions {
    std::function<bool()> SetContextPerMonitorV2;
    std::function<bool()> SetContextPerMonitor;
    std::function<bool()> SetShcorePerMonitor;
    std::function<bool()> SetSystemAware;
};

// Tries the declarations from the finest to the coarsest and stops at the
// first the system accepts: per-monitor v2, per-monitor, per-monitor through
// shcore, system aware. Returns what was declared.
TDpiDeclaration DeclareDpiAwareness(const TDpiFunctions& system);

// Every declaration tried in this process so far, in order, each with
// "accepted" or "refused" ("per-monitor-v2 refused, per-monitor accepted");
// empty when none was tried. For the test build's report.
const char* DpiDeclarationsTried();

// The declaration's name as the README and the tests use it.
const char* DpiDeclarationName(TDpiDeclaration declaration);

namespace platform {

// Declares the running process per-monitor aware (or the best the system
// offers) through DeclareDpiAwareness, with the functions the system has.
// Call before any window exists. On Windows the functions are looked up at
// run time, so the program starts on systems that lack them; the other
// window systems have no such declaration: there it declares nothing and
// returns ddNone.
TDpiDeclaration DeclarePerMonitorDpiAwareness();

}  // namespace platform
