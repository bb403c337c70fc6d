// Looking at the windows of another process as Windows sees them: every
// window of a process, class names, handles as numbers. Windows tools only;
// depends on nothing of the screen saver.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace corvane::tools {

// Every window of the process, top-level or child, anywhere in the tree, in
// the order EnumWindows and EnumChildWindows give them.
std::vector<HWND> WindowsOf(DWORD pid);

std::string ClassOf(HWND window);

// The handle as the decimal number a command line carries.
std::string Number(HWND window);

}  // namespace corvane::tools
