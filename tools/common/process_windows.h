// Looking at the windows of another process as Windows sees them: every
// window of a process, class names, texts, handles and rectangles as
// numbers. Windows tools only;
// depends on nothing of the screen saver.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace corvane::tools {

// Every window of the process, top-level or child, anywhere in the tree, in
// the order EnumWindows and EnumChildWindows give them.
std::vector<HWND> WindowsOf(DWORD pid);

// The process's top-level windows only, in the order EnumWindows gives them.
std::vector<HWND> TopWindowsOf(DWORD pid);

std::string ClassOf(HWND window);

// The window's text. A window of another thread is asked with nothing that
// could hang: when it does not answer within 2 s, the text the system keeps.
std::string TextOf(HWND window);

// A rectangle as the tools answer it: "left,top,right,bottom".
std::string Rect(const RECT& r);

// The handle as the decimal number a command line carries.
std::string Number(HWND window);

// The window a command line's number names (decimal, or hexadecimal after 0x):
// the reverse of Number.
HWND ToWindow(const std::string& text);

}  // namespace corvane::tools
