// Text for the Windows tools: UTF-8 to UTF-16 and back (the Win32
// backend's conversion), one answer line on standard output, the answer
// of a failed call. Windows
// only; depends on nothing else of the screen saver.
#pragma once

#include <string>

#include "../../platform/win32/wide.h"

namespace corvane::tools {

using platform::win32::Narrow;
using platform::win32::Widen;

// Writes the line and a line end to standard output and flushes it, so that
// a test reading the tool's answers through a pipe sees it at once.
void Say(const std::string& line);

// The answer to a call that failed: "error" and the system's last error code.
std::string LastError();

}  // namespace corvane::tools
