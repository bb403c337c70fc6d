// corvane-frame WIDTHxHEIGHT FRAME [--rotation on|off] OUTPUT.png|OUTPUT.raw:
// the program entry; arguments come from the platform's command line (UTF-8).
#include "frame_tool.h"
#include "platform/SysUtils.h"

int main() {
    std::vector<std::string> args;
    for (int k = 1; k <= ParamCount(); ++k) args.push_back(ParamStr(k));
    return corvane::frame::RunFrameTool(args, stderr);
}
