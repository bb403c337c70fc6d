// Reading fuzz input as a wide command line and converting it to UTF-8.
// Portable; no operating-system header, nothing of the program.
#include "wide_line.h"

namespace fuzz {

// Lets the fuzzer reach any 16-bit unit while ASCII input stays readable. A byte below 0x80 is a
// unit by itself; a higher byte only marks that the next two hold a unit, low byte first, so 41 80
// 3D D8 gives 0x0041, 0xD83D. Bytes past the end count as 0.
std::u16string WideLine(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    for (std::size_t i = 0; i < size;) {
        char16_t unit;
        if (data[i] < 0x80) {
            unit = data[i];
            i += 1;
        } else {
            const unsigned low = i + 1 < size ? data[i + 1] : 0;
            const unsigned high = i + 2 < size ? data[i + 2] : 0;
            unit = static_cast<char16_t>(low | high << 8);
            i += 3;
        }
        // A zero unit ends the line, as the terminator of a wide string would; a lone marker at
        // the end of the input also stops here.
        if (unit == 0) break;
        units += unit;
    }
    return units;
}

static void Put(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8(const std::u16string& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate joins only with a low one right after it: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            Put(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            // An unpaired surrogate has no UTF-8 form, so U+FFFD replaces it and the result still
            // passes IsUtf8.
            Put(out, 0xFFFD);
        } else {
            Put(out, u);
        }
    }
    return out;
}

bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n;
        char32_t c;
        if (b < 0x80) { n = 1; c = b; }
        else if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; }
        else return false;
        // Checked before the loop below reads the continuation bytes.
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = c << 6 | (t & 0x3F);
        }
        // The least code point for each length, indexed by n, refuses overlong forms: C0 80
        // decodes to 0, below 0x80.
        static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
        i += n;
    }
    return true;
}

}  // namespace fuzz
