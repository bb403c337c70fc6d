// Parsing of corvane-frame's command line. Pure parsing; no platform or engine code.
#include "frame_options.h"

#include <cctype>
#include <limits>

namespace corvane::frame {
namespace {

// Arguments are sorted into options and positionals first, and the three positionals are read only
// after the whole list has been seen, so --rotation may stand anywhere among them. The number
// helpers write their results only on success. The first problem met sets `error` and ends the
// parse, so a caller gets complete options or none.
bool ParseUnsigned(const std::string& text, std::uint64_t limit, std::uint64_t& value) {
    // The largest 64-bit value has 20 digits. Longer text is refused even when the extra
    // characters are leading zeros.
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v never passes the limit or wraps. With limit 255 and v 25,
        // digit 5 passes (25 > 25 is false) and digit 6 fails (25 > 24). The limit must be at
        // least 9, or the subtraction itself would wrap.
        if (v > (limit - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    std::uint64_t w = 0, h = 0;
    // Capping both numbers at the largest int keeps the casts below lossless.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // Only the first x splits the text. A second one, as in 1920x1080x2, falls into the height and
    // fails there as a non-digit.
    if (!ParseUnsigned(text.substr(0, x), limit, w) || !ParseUnsigned(text.substr(x + 1), limit, h)) return false;
    if (w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::string LowerExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "out.d/frame" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

std::optional<FrameOptions> ParseFrameOptions(const std::vector<std::string>& args, std::string& error) {
    FrameOptions options;
    std::vector<std::string> positional;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--rotation") {
            if (k + 1 >= args.size()) return error = "--rotation needs on or off", std::nullopt;
            // Steps over the value so that it is not taken for a positional. When the option is
            // repeated, the last one wins.
            const std::string& value = args[++k];
            if (value == "on") options.rotation = true;
            else if (value == "off") options.rotation = false;
            else return error = "--rotation takes on or off, not '" + value + "'", std::nullopt;
        } else if (args[k].size() > 1 && args[k][0] == '-' && args[k][1] == '-') {
            return error = "unknown option '" + args[k] + "'", std::nullopt;
        } else {
            positional.push_back(args[k]);
        }
    }
    if (positional.size() != 3) return error = "expected a size, a frame number and an output file", std::nullopt;
    if (!ParseSize(positional[0], options.width, options.height))
        return error = "'" + positional[0] + "' is not a size such as 1920x1080", std::nullopt;
    if (!ParseUnsigned(positional[1], std::numeric_limits<std::uint64_t>::max(), options.frame))
        return error = "'" + positional[1] + "' is not a frame number (0, 1, 2, ...)", std::nullopt;
    options.output = positional[2];
    const std::string ext = LowerExtension(options.output);
    if (ext == ".png") options.kind = OutputKind::Png;
    else if (ext == ".raw") options.kind = OutputKind::Raw;
    else return error = "the output file must end in .png or .raw", std::nullopt;
    return options;
}

}  // namespace corvane::frame
