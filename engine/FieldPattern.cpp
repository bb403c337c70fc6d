// Reference implementation of the field pattern's row fillers and the frame rotation.
// Pure arithmetic on the 80-bit extended format; no platform code.
#include "FieldPattern.h"

#include <cmath>

namespace corvane {

Rotation RotationOf(float angle) {
    const Extended a = static_cast<Extended>(angle);
    return Rotation{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

void FillRowFlatReference(std::uint32_t* row, std::int32_t r, const BandGeometry& g) {
    const std::int32_t v = r - g.hh;
    for (std::int32_t i = 0; i < g.columns; ++i) {
        row[i] = PixelWord(i - g.hw, v, g.k);
    }
}

void FillRowRotatedReference(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot) {
    const Extended ca = rot.ca;
    const Extended sa = rot.sa;
    const Extended a = static_cast<float>(static_cast<Extended>(r) * sa);
    const Extended b = static_cast<float>(static_cast<Extended>(r) * ca);
    for (std::int32_t i = 0; i < g.columns; ++i) {
        const Extended fi = static_cast<Extended>(i);
        const auto x = static_cast<std::int32_t>(TruncateLow32(fi * ca - a));
        const auto y = static_cast<std::int32_t>(TruncateLow32(fi * sa + b));
        row[i] = PixelWord(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(g.hw)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(g.hh)), g.k);
    }
}

}  // namespace corvane
