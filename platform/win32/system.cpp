// Files, error texts, the command line, the module name and the error box on
// Win32, and the DLL search restricted before the program starts. Win32
// backend only.
#include <windows.h>

#include <vector>

#include "../common/backend.h"
#include "system_library.h"
#include "wide.h"

namespace {

// The first code of the program to run, before any static object is made and
// before main: from here on no DLL is searched for beside the program or
// in the current folder. (This file is in every program: the command line
// comes from it.)
__attribute__((constructor(101))) void RestrictLibrarySearchAtStart() {
    platform::win32::RestrictLibrarySearchToSystem();
}

}  // namespace

bool FileExists(const String& path) {
    const DWORD attributes = GetFileAttributesW(platform::win32::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

String ExpandFileName(const String& path) {
    const std::wstring wide = platform::win32::Widen(path);
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> full(n);
    const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return path;
    return platform::win32::Narrow(std::wstring(full.data(), written));
}

String SysErrorMessage(int errorCode) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    String text = n ? platform::win32::Narrow(std::wstring(buffer, n)) : String();
    if (buffer) LocalFree(buffer);
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        if (c <= ' ' || c == '.') text.pop_back();
        else break;
    }
    return text;
}

int GetLastOSError() { return static_cast<int>(GetLastError()); }

namespace platform::backend {

String CommandLine() { return platform::win32::Narrow(GetCommandLineW()); }

bool CommandLineIsSplit() { return false; }

String ModuleFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return String();
        if (n < buffer.size()) return platform::win32::Narrow(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

void ShowErrorBox(TWindowHandle owner, const String& caption, const String& text) {
    // Owned by a window of ours, the box stays above it, even above the
    // topmost full-screen saver.
    HWND active = GetActiveWindow();
    MessageBoxW(active ? active : owner, platform::win32::Widen(text).c_str(), platform::win32::Widen(caption).c_str(),
                MB_OK | MB_ICONERROR);
}

}  // namespace platform::backend
