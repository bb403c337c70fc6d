// Text for the Windows tools: UTF-8 to UTF-16 and back, and one answer line
// on standard output. Windows only; depends on nothing of the screen saver.
#pragma once

#include <string>

namespace corvane::tools {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// Writes the line and a line end to standard output and flushes it, so that
// a test reading the tool's answers through a pipe sees it at once.
void Say(const std::string& line);

}  // namespace corvane::tools
