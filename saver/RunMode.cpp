// The choice of run mode from the first command-line argument.
// Portable: no operating-system header, no window.
#include "RunMode.h"

RunMode SelectRunMode(int paramCount, const String& firstParam) {
    RunMode mode = rmSettings;
    if (paramCount > 0) {
        const String request = LowerCase(firstParam);
        if (request == "/s") mode = rmSaver;
        else if (request == "/p") mode = rmPreview;
    }
    return mode;
}
