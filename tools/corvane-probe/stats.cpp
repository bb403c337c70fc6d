// The resource figures of a running process: working set and private bytes
// (GetProcessMemoryInfo), handle count, thread count (a Toolhelp32 snapshot)
// and GDI/USER object counts. Windows-only tool code; no engine or platform dependency.
#include "stats.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

namespace probe {
namespace {

unsigned long ThreadCount(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    unsigned long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == pid) ++count;
    CloseHandle(snapshot);
    return count;
}

}  // namespace

std::string ProcessStats(unsigned long pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return "error " + std::to_string(GetLastError());
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    DWORD handles = 0;
    const bool ok = GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory) &&
                    GetProcessHandleCount(process, &handles);
    const DWORD error = GetLastError();
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    CloseHandle(process);
    if (!ok) return "error " + std::to_string(error);
    return "stats " + std::to_string(memory.WorkingSetSize) + " " + std::to_string(memory.PrivateUsage) + " " +
           std::to_string(ThreadCount(pid)) + " " + std::to_string(handles) + " " + std::to_string(gdi) + " " +
           std::to_string(user);
}

}  // namespace probe
