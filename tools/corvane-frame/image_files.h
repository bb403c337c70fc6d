// Writing a frame bitmap's words to a PNG (alpha byte ignored) or a raw file
// (the words little-endian, row 0 first, no header). No engine code.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::frame {

// Each returns an empty string on success, otherwise what went wrong.
// rows[r] is the address of row r's `width` words.
std::string WritePng(const std::string& path, int width, int height, const std::uint32_t* const* rows);
std::string WriteRawRows(const std::string& path, int width, int height, const std::uint32_t* const* rows);

}  // namespace corvane::frame
