// The program's DLL search restricted to the system folder, and DLLs loaded
// at run time from there only. Win32 backend only.
#include "system_library.h"

#include <string>

namespace platform::win32 {

void RestrictLibrarySearchToSystem() {
    // Looked up, not imported: Windows 7 without its loader update lacks it.
    using SetDefaultDirectoriesFn = BOOL(WINAPI*)(DWORD flags);
    const auto setDefault = reinterpret_cast<SetDefaultDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    // A loader without the flag refuses it as an invalid parameter: the full
    // path in the system folder then, its own imports searched from there.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, n) + L"\\" + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadCommonControlsLibrary() {
    // The manifest's binding applies to the name whatever the search: the
    // side-by-side store first, then the system folder only.
    if (HMODULE module = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    // A loader without the flag: the name alone, which the manifest binds to
    // the side-by-side store.
    return LoadLibraryW(L"comctl32.dll");
}

}  // namespace platform::win32
