// UTF-8 text of the program to and from the UTF-16 of the Win32 API.
// Win32 backend, and the Windows tools; depends on nothing but the system.
#pragma once

#include <string>

namespace platform::win32 {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text);

}  // namespace platform::win32
