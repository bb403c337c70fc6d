// Listing and naming the windows of another process, for the Windows tools.
// Depends on nothing of the screen saver.
#include "process_windows.h"

#include <cstdint>
#include <cstdlib>

#include "text.h"

namespace corvane::tools {
namespace {

// The callbacks receive the address of a Search on the caller's stack: it carries the wanted pid
// in and the matching handles out. EnumWindows returns only after its last callback, so that
// address stays valid throughout. The returned handles are a snapshot, and a window may be gone
// before the caller uses it.
struct Search {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwn(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->pid) search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectTop(HWND window, LPARAM data) {
    CollectOwn(window, data);
    // Descends even when the top-level window belongs to another process; a preview inside a
    // foreign host window is found only this way.
    EnumChildWindows(window, CollectOwn, data);
    return TRUE;
}

}  // namespace

std::vector<HWND> WindowsOf(DWORD pid) {
    Search search{pid, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> TopWindowsOf(DWORD pid) {
    Search search{pid, {}};
    EnumWindows(CollectOwn, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return Narrow(name);
}

std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &got))
        InternalGetWindowText(window, text, 1024);
    return Narrow(text);
}

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string Number(HWND window) { return std::to_string(reinterpret_cast<std::intptr_t>(window)); }

HWND ToWindow(const std::string& text) {
    // Base 0 also reads a leading 0 as octal: "0x10" gives 16, "010" gives 8. Text without a
    // number gives null.
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::strtoll(text.c_str(), nullptr, 0)));
}

}  // namespace corvane::tools
