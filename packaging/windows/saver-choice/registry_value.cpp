// A registry value copied whole: text and numbers in the registry's own bytes.
// Portable C++ only: no operating-system header.
#include "registry_value.h"

namespace corvane {

RegistryValue RegistryValue::String(const std::u16string& text, std::uint32_t type) {
    RegistryValue value;
    value.type = type;
    for (char16_t c : text) {
        // Low byte first, whatever the host's byte order: u'A' (0x0041) is stored as 41 00.
        value.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // One UTF-16 null is two bytes, so even empty text gives two bytes of data.
    value.data.insert(value.data.end(), {0, 0});
    return value;
}

RegistryValue RegistryValue::Dword(std::uint32_t number) {
    RegistryValue value;
    value.type = kRegDword;
    // Lowest byte first, four in all: 258 (0x0102) becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<std::uint8_t>(number >> shift));
    return value;
}

std::optional<std::u16string> RegistryValue::Text() const {
    if (type != kRegString && type != kRegExpandString) return std::nullopt;
    std::u16string text;
    // An odd last byte is left out: three bytes yield at most one character, and empty data yields
    // empty text, not nullopt.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace corvane
