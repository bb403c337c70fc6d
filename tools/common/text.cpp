// Answer lines for the Windows tools. Windows only; depends on nothing of
// the screen saver.
#include "text.h"

#include <windows.h>

#include <cstdio>

namespace corvane::tools {

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string LastError() { return "error " + std::to_string(GetLastError()); }

}  // namespace corvane::tools
