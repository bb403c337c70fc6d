// PNG and raw files of a frame. Depends on stb's PNG writer and the C library only.
#include "image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <stb_image_write.h>

namespace corvane::frame {

// Both writers read pixels through the row pointers, so rows need not be adjacent or in order in
// memory. The PNG is packed whole into a three-byte-per-pixel buffer before the library sees it,
// while the raw file goes out row by row through one reused buffer.
std::string WritePng(const std::string& path, int width, int height, const std::uint32_t* const* rows) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    unsigned char* out = rgb.data();
    for (int r = 0; r < height; ++r) {
        for (int i = 0; i < width; ++i) {
            const std::uint32_t word = rows[r][i];
            *out++ = static_cast<unsigned char>(word >> 16);  // red
            *out++ = static_cast<unsigned char>(word >> 8);   // green
            *out++ = static_cast<unsigned char>(word);        // blue
        }
    }
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) return "cannot write " + path;
    return std::string();
}

std::string WriteRawRows(const std::string& path, int width, int height, const std::uint32_t* const* rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "cannot write " + path + ": " + std::strerror(errno);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * 4);
    bool ok = true;
    for (int r = 0; r < height && ok; ++r) {
        for (int i = 0; i < width; ++i) {
            const std::uint32_t word = rows[r][i];
            // Shifting instead of copying memory fixes the byte order on any machine: 0x11223344
            // is written as 44 33 22 11.
            for (int b = 0; b < 4; ++b) bytes[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(b)] = static_cast<unsigned char>(word >> (8 * b));
        }
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // Saved before fclose, which may change errno and hide why the write failed.
    const int error = errno;
    // Closing flushes what is still buffered, so a full disk may show up only here. An earlier
    // write error takes precedence and is reported below.
    if (std::fclose(file) != 0 && ok) return "cannot write " + path + ": " + std::strerror(errno);
    if (!ok) return "cannot write " + path + ": " + std::strerror(error);
    return std::string();
}

}  // namespace corvane::frame
