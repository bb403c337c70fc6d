// The rule that splits a command line into arguments. Internal to platform/
// and its tests; no operating-system header.
#pragma once

#include <vector>

#include "platform/SysUtils.h"

namespace platform {

// Splits at runs of characters 1 to 32; a double quote opens a stretch that
// runs to the next double quote (or the end) and may hold them; the quotes
// are dropped; a pair of quotes with nothing between them before an argument
// is skipped like a blank. The program name is the first element.
std::vector<String> SplitCommandLine(const String& line);

}  // namespace platform
