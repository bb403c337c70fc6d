// Fuzz target: the run mode chosen from a wide command line. Only the first
// argument decides, whole and regardless of ASCII case. Portable; the
// platform layer's splitting and the saver's mode selection only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../saver/RunMode.h"
#include "check.h"
#include "common/command_line.h"
#include "wide_line.h"

namespace {

RunMode ModeOf(const std::string& line, std::vector<String>* argsOut = nullptr) {
    const std::vector<String> args = platform::SplitCommandLine(line);
    const int count = args.empty() ? 0 : static_cast<int>(args.size()) - 1;
    if (argsOut) *argsOut = args;
    return SelectRunMode(count, count > 0 ? args[1] : String());
}

std::string SwapAsciiCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool QuotesBalanced(const std::string& line) {
    std::size_t quotes = 0;
    for (const char c : line) quotes += c == '"';
    return quotes % 2 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line = fuzz::Utf8(fuzz::WideLine(data, size));
    std::vector<String> args;
    const RunMode mode = ModeOf(line, &args);
    FUZZ_CHECK(mode == rmSaver || mode == rmPreview || mode == rmSettings, "no such run mode");

    // The saver and the preview need a first argument of exactly "/s" or "/p", either case.
    if (mode != rmSettings) {
        FUZZ_CHECK(args.size() >= 2, "a mode other than settings without arguments");
        const String& first = args[1];
        const char letter = mode == rmSaver ? 's' : 'p';
        FUZZ_CHECK(first.size() == 2 && first[0] == '/' && (first[1] | 0x20) == letter,
                   "a mode other than settings from another first argument");
    }
    if (args.size() >= 2 && args[1].size() == 2 && args[1][0] == '/') {
        const char letter = static_cast<char>(args[1][1] | 0x20);
        if (letter == 's') FUZZ_CHECK(mode == rmSaver, "/s not taken for the saver");
        if (letter == 'p') FUZZ_CHECK(mode == rmPreview, "/p not taken for the preview");
    }

    FUZZ_CHECK(ModeOf(SwapAsciiCase(line)) == mode, "the mode depends on ASCII case");
    // Further arguments change nothing (the blank must stand outside quotes,
    // and there must be a first argument already).
    if (args.size() >= 2 && QuotesBalanced(line))
        FUZZ_CHECK(ModeOf(line + " " + line) == mode, "arguments after the first change the mode");
    return 0;
}
