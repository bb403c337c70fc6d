// Fuzz target: the splitting of a wide command line into the arguments that
// ParamCount and ParamStr give, checked against the splitting rule restated
// token by token. Portable; the platform layer's splitting only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "common/command_line.h"
#include "wide_line.h"

namespace {

bool IsSeparator(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }

// The rule read another way: every double quote flips "inside quotes"; a
// separator outside quotes ends a token; a token keeps all but its quotes;
// a token of nothing but an even number of quotes gives no argument.
std::vector<std::string> Tokens(const std::string& line, std::size_t& unquotedSeparatorRuns) {
    std::vector<std::string> tokens;
    std::string text;
    bool quoted = false, inToken = false, onlyQuotes = true, lastWasSeparator = false;
    std::size_t quotes = 0;
    unquotedSeparatorRuns = 0;
    const auto flush = [&] {
        if (inToken && !(onlyQuotes && quotes % 2 == 0)) tokens.push_back(text);
        text.clear();
        inToken = false;
        onlyQuotes = true;
        quotes = 0;
    };
    for (const char c : line) {
        const bool separator = !quoted && IsSeparator(c);
        if (separator && !lastWasSeparator) ++unquotedSeparatorRuns;
        lastWasSeparator = separator;
        if (c == '"') {
            quoted = !quoted;
            inToken = true;
            ++quotes;
        } else if (separator) {
            flush();
        } else {
            text += c;
            inToken = true;
            onlyQuotes = false;
        }
    }
    flush();
    return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line = fuzz::Utf8(fuzz::WideLine(data, size));
    const std::vector<String> args = platform::SplitCommandLine(line);

    std::size_t runs = 0;
    const std::vector<std::string> expected = Tokens(line, runs);
    FUZZ_CHECK(args.size() <= runs + 1, "more arguments than runs of separators plus one");
    for (const String& arg : args) {
        FUZZ_CHECK(arg.find('"') == String::npos, "a double quote left in an argument");
        FUZZ_CHECK(fuzz::IsUtf8(arg), "an argument cut inside a character");
    }
    FUZZ_CHECK(args == expected, "arguments differ from the token rule");
    return 0;
}
