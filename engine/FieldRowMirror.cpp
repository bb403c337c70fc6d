// Rows without rotation copied from their partner across the image centre,
// turned end for end. Pure arithmetic on words; no platform code.
#include <algorithm>

#include "FieldPattern.h"

namespace corvane {

void FillRowFlatFromMirror(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const std::uint32_t* mirror) {
    const std::int32_t v = r - g.hh;
    // Column i takes column 2 * hw - i of the mirror, where that column was written.
    const std::int64_t twice = 2 * static_cast<std::int64_t>(g.hw);
    const std::int32_t first = static_cast<std::int32_t>(std::max<std::int64_t>(0, twice - g.columns + 1));
    const std::int32_t last = static_cast<std::int32_t>(std::min<std::int64_t>(g.columns - 1, twice));
    for (std::int32_t i = 0; i < std::min(first, g.columns); ++i) row[i] = PixelWord(i - g.hw, v, g.k);
    if (first <= last) {
        const std::uint32_t* from = mirror + (twice - first);
        for (std::int32_t i = first; i <= last; ++i) row[i] = *from--;
    }
    for (std::int32_t i = std::max(first, last + 1); i < g.columns; ++i) row[i] = PixelWord(i - g.hw, v, g.k);
}

}  // namespace corvane
