// Portable system routines: paths, letter case, integer conversion and the
// command line's splitting rule. No operating-system header.
#include <cctype>
#include <climits>
#include <vector>

#include "backend.h"
#include "command_line.h"
#include "platform/SysUtils.h"

#ifdef _WIN32
// Text routines that work on single bytes, without regard to locale. StrToInt turns a failed
// ParseInteger into EConvertError. ParamCount and ParamStr share one argument list, built on first
// use either from a NUL-separated argv or by splitting the raw command line.
const char PathDelim = '\\';
static const char kDirDelims[] = "\\:";
#else
const char PathDelim = '/';
static const char kDirDelims[] = "/";
#endif

static bool IsDirDelim(char c) {
    for (const char* p = kDirDelims; *p; ++p)
        if (*p == c) return true;
    return false;
}

String ExtractFileDir(const String& path) {
    std::size_t i = 0;  // position (1-based) of the last delimiter, 0 if none
    for (std::size_t k = path.size(); k > 0; --k) {
        if (IsDirDelim(path[k - 1])) {
            i = k;
            break;
        }
    }
    // The trailing delimiter is dropped unless it marks a root: "/a/b" gives "/a", but "/a" gives
    // "/". With Windows delimiters "C:\x" keeps "C:\", since a colon precedes the backslash.
    if (i > 1 && path[i - 1] == PathDelim && !IsDirDelim(path[i - 2])) --i;
    return path.substr(0, i);
}

String LowerCase(const String& s) {
    String out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Accepts leading blanks, one sign and a $ or 0x prefix; trailing blanks fail. On failure value is
// left untouched.
static bool ParseInteger(const String& s, int& value) {
    std::size_t p = 0;
    while (p < s.size() && s[p] == ' ') ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    unsigned base = 10;
    if (p < s.size() && s[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Rejects text without digits, such as "", "-" or "$".
    if (p == s.size()) return false;
    unsigned long long magnitude = 0;
    for (; p < s.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(s[p]);
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        magnitude = magnitude * base + digit;
        // Checked after every digit, so the 64-bit magnitude cannot wrap however long the text is.
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    if (base == 10) {
        // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
        if (negative ? magnitude > 0x80000000ull : magnitude > 0x7FFFFFFFull) return false;
        const long long v = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
        value = static_cast<int>(v);
    } else {
        // Hexadecimal text names the 32 bits themselves, as handles are printed.
        const auto bits = static_cast<unsigned>(magnitude);
        // "$FFFFFFFF" gives -1, and so does "-$1", negated in unsigned arithmetic.
        value = static_cast<int>(negative ? 0u - bits : bits);
    }
    return true;
}

int StrToInt(const String& s) {
    int value = 0;
    if (!ParseInteger(s, value)) throw EConvertError("''" + s + "'' is not a valid integer value");
    return value;
}

std::vector<String> platform::SplitCommandLine(const String& line) {
    std::vector<String> args;
    // Reads 0 past the end, so the loops need no bounds checks; unsigned, so bytes from 0x80 up do
    // not count as blanks.
    const auto at = [&](std::size_t k) -> unsigned char { return k < line.size() ? static_cast<unsigned char>(line[k]) : 0; };
    std::size_t p = 0;
    for (;;) {
        for (;;) {
            while (at(p) != 0 && at(p) <= ' ') ++p;
            // An empty pair of quotes before an argument is skipped, so "" alone yields no
            // argument.
            if (at(p) == '"' && at(p + 1) == '"') p += 2;
            else break;
        }
        if (at(p) == 0) break;
        String arg;
        while (at(p) > ' ') {
            // Quotes only switch blanks to ordinary characters and are dropped: a"b c"d becomes
            // the single argument ab cd. An unclosed quote runs to the end.
            if (at(p) == '"') {
                ++p;
                while (at(p) != 0 && at(p) != '"') arg += static_cast<char>(at(p++));
                if (at(p) != 0) ++p;
            } else {
                arg += static_cast<char>(at(p++));
            }
        }
        args.push_back(arg);
    }
    return args;
}

static const std::vector<String>& Arguments() {
    static const std::vector<String> args = [] {
        if (platform::backend::CommandLineIsSplit()) {
            // NUL-separated argv, program name first.
            std::vector<String> split;
            const String raw = platform::backend::CommandLine();
            std::size_t start = 0;
            // A final NUL adds no empty argument, but an empty one between two NULs is kept.
            while (start < raw.size()) {
                const std::size_t end = raw.find('\0', start);
                split.push_back(raw.substr(start, end == String::npos ? String::npos : end - start));
                if (end == String::npos) break;
                start = end + 1;
            }
            return split;
        }
        return platform::SplitCommandLine(platform::backend::CommandLine());
    }();
    return args;
}

int ParamCount() {
    const auto& args = Arguments();
    // The program name is not counted.
    return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

String ParamStr(int index) {
    // Index 0 asks the backend for the module's file name instead of using the first argument.
    if (index == 0) return platform::backend::ModuleFileName();
    const auto& args = Arguments();
    if (index < 0 || static_cast<std::size_t>(index) >= args.size()) return String();
    return args[static_cast<std::size_t>(index)];
}
