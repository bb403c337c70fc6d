// A registry value copied whole: its type and its bytes, as the action keeps
// and puts back the user's screen-saver values.
// Portable C++ only: no operating-system header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The registry's value types, as Windows numbers them.
enum RegistryType : std::uint32_t {
    kRegNone = 0,
    kRegString = 1,        // REG_SZ
    kRegExpandString = 2,  // REG_EXPAND_SZ
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiString = 7,
    kRegQword = 11,
};

struct RegistryValue {
    std::uint32_t type = kRegString;
    std::vector<std::uint8_t> data;

    // A REG_SZ (or another string type) of text, UTF-16LE with its terminating null.
    static RegistryValue String(const std::u16string& text, std::uint32_t type = kRegString);
    static RegistryValue Dword(std::uint32_t number);
    // The text of a REG_SZ or REG_EXPAND_SZ up to its first null; none for other types.
    std::optional<std::u16string> Text() const;

    bool operator==(const RegistryValue& other) const { return type == other.type && data == other.data; }
    bool operator!=(const RegistryValue& other) const { return !(*this == other); }
};

}  // namespace corvane
