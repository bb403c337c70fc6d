// The display-scaling declaration on Windows: each declaring function is
// looked up at run time, so the program starts on systems that lack it.
// Win32 backend only.
#include <windows.h>

#include "platform/DpiAwareness.h"

namespace {

// Declared here rather than taken from the SDK headers, which offer them
// only to programs that require the Windows versions that have them.
using SetContextFn = BOOL(WINAPI*)(HANDLE context);
using SetShcoreFn = HRESULT(WINAPI*)(int awareness);
using SetAwareFn = BOOL(WINAPI*)();
const HANDLE kContextPerMonitor = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
const HANDLE kContextPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
constexpr int kShcorePerMonitor = 2;  // PROCESS_PER_MONITOR_DPI_AWARE

template <class F>
F Lookup(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

TDpiDeclaration platform::DeclarePerMonitorDpiAwareness() {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // shcore is not loaded by the program otherwise: loaded only when the
    // newer ways are missing, from the system folder only.
    TDpiFunctions system;
    if (const auto setContext = Lookup<SetContextFn>(user32, "SetProcessDpiAwarenessContext")) {
        system.SetContextPerMonitorV2 = [setContext] { return setContext(kContextPerMonitorV2) != FALSE; };
        system.SetContextPerMonitor = [setContext] { return setContext(kContextPerMonitor) != FALSE; };
    }
    system.SetShcorePerMonitor = [] {
        const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const auto set = Lookup<SetShcoreFn>(shcore, "SetProcessDpiAwareness");
        // The library stays loaded: the declaration belongs to the process.
        return set && SUCCEEDED(set(kShcorePerMonitor));
    };
    if (const auto setAware = Lookup<SetAwareFn>(user32, "SetProcessDPIAware"))
        system.SetSystemAware = [setAware] { return setAware() != FALSE; };
    return DeclareDpiAwareness(system);
}
