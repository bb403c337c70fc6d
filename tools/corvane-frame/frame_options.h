// The command line of corvane-frame: size, frame number, rotation, output file.
// Pure parsing; no platform or engine code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::frame {

enum class OutputKind { Png, Raw };

struct FrameOptions {
    int width = 0;
    int height = 0;
    std::uint64_t frame = 0;
    bool rotation = true;
    std::string output;
    OutputKind kind = OutputKind::Png;
};

inline constexpr char kUsage[] =
    "usage: corvane-frame WIDTHxHEIGHT FRAME [--rotation on|off] OUTPUT.png|OUTPUT.raw";

// Parses the arguments after the program name; on failure returns nothing and
// sets `error` to what was wrong.
std::optional<FrameOptions> ParseFrameOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace corvane::frame
