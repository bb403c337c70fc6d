// The order in which a process declares its display-scaling awareness.
// Portable: no operating-system header.
#include "platform/DpiAwareness.h"

namespace {
// Never destroyed: reports at exit may still read it.
std::string& Tried() {
    static auto* tried = new std::string;
    return *tried;
}
}  // namespace

// The pointer is good until DeclareDpiAwareness next appends to the text, which may move its
// buffer.
const char* DpiDeclarationsTried() { return Tried().c_str(); }

TDpiDeclaration DeclareDpiAwareness(const TDpiFunctions& system) {
    // Tried from top to bottom, and the first accepted call ends the search, so the order is the
    // preference.
    const std::pair<const std::function<bool()>*, TDpiDeclaration> order[] = {
        {&system.SetContextPerMonitorV2, ddPerMonitorV2},
        {&system.SetContextPerMonitor, ddPerMonitor},
        {&system.SetShcorePerMonitor, ddPerMonitorShcore},
        {&system.SetSystemAware, ddSystemAware},
    };
    for (const auto& [declare, declaration] : order) {
        // An empty function is skipped and leaves no entry in the text; calling it would throw
        // std::bad_function_call.
        if (!*declare) continue;
        const bool accepted = (*declare)();
        std::string& tried = Tried();
        // A refusal followed by a success reads "per-monitor-v2 refused, per-monitor accepted".
        // Further calls add to the same text.
        tried += (tried.empty() ? "" : ", ") + std::string(DpiDeclarationName(declaration)) +
                 (accepted ? " accepted" : " refused");
        if (accepted) return declaration;
    }
    // Reached when each function was either empty or refused.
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
