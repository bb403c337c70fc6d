// The fuzzers' command lines: fuzz input read as UTF-16 code units (as the
// system hands the program its line) and turned into the program's UTF-8.
// Portable; no operating-system header, nothing of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A byte below 0x80 is one code unit; a byte from 0x80 up takes the next two
// bytes as one code unit, low byte first. So seeds stay readable text while
// every code unit, lone surrogates included, can be reached. The line ends at
// the first NUL unit, as the system's line does.
std::u16string WideLine(const std::uint8_t* data, std::size_t size);

// UTF-16 to UTF-8 the way the Windows conversion does it: pairs become one
// code point, a lone surrogate becomes U+FFFD.
std::string Utf8(const std::u16string& units);

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool IsUtf8(const std::string& text);

}  // namespace fuzz
