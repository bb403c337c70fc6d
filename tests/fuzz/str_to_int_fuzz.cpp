// Fuzz target: StrToInt. Every text either gives the integer that the number
// rule gives (decimal in range, or "$"/"0x" hexadecimal of at most 32 bits)
// and round-trips through its decimal text, or raises EConvertError with the
// exact message. Portable; the platform layer's conversion only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "platform/SysUtils.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number rule, by digit strings rather than by accumulation: leading
// blanks, a sign, then decimal digits or "$"/"0x" and hexadecimal digits.
bool Expected(const std::string& s, int& value) {
    std::size_t p = s.find_first_not_of(' ');
    if (p == std::string::npos) return false;
    bool negative = false;
    if (s[p] == '+' || s[p] == '-') negative = s[p++] == '-';
    bool hex = false;
    if (s.compare(p, 1, "$") == 0) {
        hex = true;
        p += 1;
    } else if (s.compare(p, 2, "0x") == 0 || s.compare(p, 2, "0X") == 0) {
        hex = true;
        p += 2;
    }
    std::string digits = s.substr(p);
    if (digits.empty()) return false;
    for (const char c : digits)
        if (hex ? HexDigit(c) < 0 : !(c >= '0' && c <= '9')) return false;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (hex) {
        if (digits.size() > 8) return false;
        std::uint32_t bits = 0;
        for (const char c : digits) bits = bits << 4 | static_cast<std::uint32_t>(HexDigit(c));
        value = static_cast<int>(negative ? 0u - bits : bits);
        return true;
    }
    const std::string limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return false;
    const long long magnitude = std::stoll(digits);
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int expected = 0;
    const bool valid = Expected(text, expected);
    try {
        const int value = StrToInt(text);
        FUZZ_CHECK(valid, "text that is no integer accepted");
        FUZZ_CHECK(value == expected, "the wrong integer");
        FUZZ_CHECK(StrToInt(std::to_string(value)) == value, "the decimal text does not come back");
    } catch (const EConvertError& e) {
        FUZZ_CHECK(!valid, "an integer refused");
        FUZZ_CHECK(e.Message() == "''" + text + "'' is not a valid integer value", "the wrong message");
    }
    return 0;
}
