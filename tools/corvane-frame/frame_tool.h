// corvane-frame as a function: parse, render through the engine, write the
// file. Returns the process exit code (0, 1 for a failure, 2 for bad usage).
// Uses the engine and the portable platform headers only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace corvane::frame {

int RunFrameTool(const std::vector<std::string>& args, std::FILE* errors);

}  // namespace corvane::frame
