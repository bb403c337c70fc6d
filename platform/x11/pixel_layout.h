// How the frame bitmap's words (blue in bits 0-7, green 8-15, red 16-23) map
// onto the pixels of an X visual: as they are, with the alpha bits set, or
// through a table per channel. Plain integers only: no Xlib, so it is tested natively.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/SysUtils.h"

namespace platform::x11 {

// What a visual looks like to the program, as the X server describes it.
struct VisualFormat {
    int visualClass;  // the X visual class number (TrueColor = 4)
    int depth;
    int bitsPerPixel;  // of the server's image format for that depth
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
};

class PixelLayout {
public:
    // A layout for the visual; false, with a one-line reason in `why`, when
    // the program cannot draw on it (it draws TrueColor of depth 24 or 32 at
    // 32 bits per pixel, each channel a run of 1 to 8 or more bits).
    static bool For(const VisualFormat& visual, PixelLayout& layout, String& why);

    // The words can go to the server as they are (after FillAlpha).
    bool Direct() const { return FDirect; }
    // Bits of a pixel that belong to no channel: set to ones, so that a visual
    // with alpha shows the picture opaque. Zero on depth 24.
    std::uint32_t AlphaBits() const { return FAlpha; }

    // Sets the alpha bits of `count` words in place (the colour bits stay).
    void FillAlpha(std::uint32_t* words, std::size_t count) const;
    // One of the bitmap's words as the visual's pixel value.
    std::uint32_t Convert(std::uint32_t word) const {
        return FRed[(word >> 16) & 0xFF] | FGreen[(word >> 8) & 0xFF] | FBlue[word & 0xFF] | FAlpha;
    }
    void ConvertRow(const std::uint32_t* from, std::uint32_t* to, std::size_t count) const;

private:
    bool FDirect = true;
    std::uint32_t FAlpha = 0;
    std::array<std::uint32_t, 256> FRed{};
    std::array<std::uint32_t, 256> FGreen{};
    std::array<std::uint32_t, 256> FBlue{};
};

// "TrueColor", "PseudoColor", ... for the X visual class numbers 0 to 5.
const char* VisualClassName(int visualClass);

}  // namespace platform::x11
