// The resource figures of a running process: working set and private bytes
// (GetProcessMemoryInfo), handle count, thread count (a Toolhelp32 snapshot)
// and GDI/USER object counts. Windows-only tool code; no engine or platform dependency.
#include "stats.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <vector>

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

// The handle count in the system's list of processes; 0 when not listed.
unsigned long ListedHandleCount(DWORD pid) {
    using Query = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    const ULONG kProcessList = 5;                  // SystemProcessInformation
    const NTSTATUS kTooSmall = static_cast<NTSTATUS>(0xC0000004L);  // STATUS_INFO_LENGTH_MISMATCH
    std::vector<unsigned char> buffer(1 << 16);
    NTSTATUS status;
    ULONG needed = 0;
    while ((status = query(kProcessList, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) == kTooSmall)
        buffer.resize(buffer.size() * 2 > needed ? buffer.size() * 2 : needed + 4096);
    if (status < 0) return 0;
    for (std::size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
        if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->UniqueProcessId)) == pid) return entry->HandleCount;
        if (!entry->NextEntryOffset) return 0;
        at += entry->NextEntryOffset;
    }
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
    // Wine answers GetProcessHandleCount for another process with 0; its
    // process list gives the size of the process's handle table instead.
    if (handles == 0) handles = ListedHandleCount(pid);
    return "stats " + std::to_string(memory.WorkingSetSize) + " " + std::to_string(memory.PrivateUsage) + " " +
           std::to_string(ThreadCount(pid)) + " " + std::to_string(handles) + " " + std::to_string(gdi) + " " +
           std::to_string(user);
}

}  // namespace probe
