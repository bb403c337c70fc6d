// Test build of the screen saver only (never shipped): at exit, writes to the
// file named by CORVANE_TEST_DPI_REPORT which display-scaling declarations the
// program tried and what awareness the system then gives its main thread.
// Depends on the platform's declaration record; Windows only.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/DpiAwareness.h"

namespace {

const char* ThreadAwareness() {
    using GetContextFn = HANDLE(WINAPI*)();
    using AwarenessFn = int(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto get = reinterpret_cast<GetContextFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto awareness =
        reinterpret_cast<AwarenessFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!get || !awareness) return "unknown";
    switch (awareness(get())) {
        case 0: return "unaware";
        case 1: return "system";
        case 2: return "per-monitor";
        default: return "invalid";
    }
}

struct DpiReport {
    ~DpiReport() {
        const char* path = std::getenv("CORVANE_TEST_DPI_REPORT");
        if (!path) return;
        if (std::FILE* f = std::fopen(path, "w")) {
            const char* tried = DpiDeclarationsTried();
            std::fprintf(f, "tried %s\nawareness %s\n", *tried ? tried : "nothing", ThreadAwareness());
            std::fclose(f);
        }
    }
} report;

}  // namespace
