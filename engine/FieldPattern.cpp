// Reference implementation of the field pattern's row fillers and the frame rotation.
// Pure arithmetic on the 80-bit extended format; no platform code.
#include "FieldPattern.h"

#include <cmath>

namespace corvane {

Rotation RotationOf(float angle) {
    const Extended a = static_cast<Extended>(angle);
    return Rotation{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// The x87 loops below run many times slower for some code placements on some
// processors (a 16-byte shift of this file's code made the rotated one thirty
// times slower here): a fixed 64-byte alignment keeps their speed from
// changing with unrelated edits.
__attribute__((aligned(64))) void FillRowFlatReference(std::uint32_t* row, std::int32_t r, const BandGeometry& g) {
    const std::int32_t v = r - g.hh;
    for (std::int32_t i = 0; i < g.columns; ++i) {
        row[i] = PixelWord(i - g.hw, v, g.k);
    }
}

__attribute__((aligned(64))) void FillRowRotatedReference(std::uint32_t* row, std::int32_t r, const BandGeometry& g,
                                                           Rotation rot) {
    // r * sa and r * ca are exact in extended (and in any wider format): one rounding each, to float.
    const float a = static_cast<float>(static_cast<Extended>(r) * static_cast<Extended>(rot.sa));
    const float b = static_cast<float>(static_cast<Extended>(r) * static_cast<Extended>(rot.ca));
    for (std::int32_t i = 0; i < g.columns; ++i) {
        const std::uint32_t x = ScaledSumLow32(i, rot.ca, -a);
        const std::uint32_t y = ScaledSumLow32(i, rot.sa, b);
        row[i] = PixelWord(static_cast<std::int32_t>(x - static_cast<std::uint32_t>(g.hw)),
                           static_cast<std::int32_t>(y - static_cast<std::uint32_t>(g.hh)), g.k);
    }
}

}  // namespace corvane
