// The order in which the saver declares its display-scaling awareness.
// Portable: no operating-system header.
#include "DpiAwareness.h"

// Tries the declarations from the most capable to the least and stops at the first one that
// reports success, so later ones are not called. With no success the result is ddNone, which
// DpiDeclarationName gives as "none".
TDpiDeclaration DeclareDpiAwareness(const TDpiFunctions& system) {
    const std::pair<const std::function<bool()>*, TDpiDeclaration> order[] = {
        {&system.SetContextPerMonitorV2, ddPerMonitorV2},
        {&system.SetContextPerMonitor, ddPerMonitor},
        {&system.SetShcorePerMonitor, ddPerMonitorShcore},
        {&system.SetSystemAware, ddSystemAware},
    };
    // An empty function is passed over like one that fails; calling it would throw
    // std::bad_function_call.
    for (const auto& [declare, declaration] : order)
        if (*declare && (*declare)()) return declaration;
    return ddNone;
}

const char* DpiDeclarationName(TDpiDeclaration declaration) {
    switch (declaration) {
        case ddPerMonitorV2: return "per-monitor-v2";
        case ddPerMonitor: return "per-monitor";
        case ddPerMonitorShcore: return "per-monitor-shcore";
        case ddSystemAware: return "system-aware";
        case ddNone: break;
    }
    return "none";
}
