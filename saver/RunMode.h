// The run mode and its choice from the first command-line argument.
// Portable: no operating-system header, no window.
#pragma once

#include "platform/SysUtils.h"

enum RunMode { rmSaver, rmPreview, rmSettings };

// "/s" picks the saver, "/p" the preview, anything else (or no argument) the
// settings dialog; compared over the whole argument after lowering ASCII letters.
RunMode SelectRunMode(int paramCount, const String& firstParam);
