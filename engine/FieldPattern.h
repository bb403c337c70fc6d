// The field pattern: the closed formula that turns a pixel's offset from the
// image centre and the frame's phase into its colour word. Pure arithmetic; no platform code.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>

#include "ExtendedSoftware.h"

namespace corvane {

// The scale constant: the float nearest to 0.1 (0x3DCCCCCD), used widened.
inline constexpr float kScale = 0.1f;

// The 80-bit extended format. On x86 GCC and mingw-w64 `long double` is it,
// provided the x87 unit runs at 64-bit precision (the thread layer sets that).
// Elsewhere `long double` only carries the rule's inputs (K is exact in every
// format) and the rule's roundings are done by ExtendedSoftware.h.
using Extended = long double;

#if LDBL_MANT_DIG == 64
inline constexpr bool kExtendedInHardware = true;
#elif CORVANE_EXTENDED_SOFTWARE
inline constexpr bool kExtendedInHardware = false;
#else
#error "the pixel rule needs the x87 format or 128-bit integers"
#endif

// K = |P| x 0.1f in extended: the per-frame factor of the rule.
inline Extended PhaseFactor(std::int32_t phase) {
    const std::int64_t magnitude = phase < 0 ? -static_cast<std::int64_t>(phase) : phase;
    return static_cast<Extended>(magnitude) * static_cast<Extended>(kScale);
}

// Rounds toward zero to 64 bits and keeps the low 32 bits. The quotients of
// the rule stay far inside the 64-bit range for any image this program draws.
inline std::uint32_t TruncateLow32(Extended value) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

// The low 32 bits of truncate(K * n / d) in extended, d > 0.
inline std::uint32_t QuotientLow32(Extended k, std::int32_t n, std::uint32_t d) {
#if LDBL_MANT_DIG == 64
    return TruncateLow32(k * static_cast<Extended>(n) / static_cast<Extended>(d));
#else
    return soft::QuotientLow32(soft::FromLongDouble(k), n, d);
#endif
}

// The low 32 bits of truncate(i * c + t) in extended: a rotated coordinate.
inline std::uint32_t ScaledSumLow32(std::int32_t i, float c, float t) {
#if LDBL_MANT_DIG == 64
    return TruncateLow32(static_cast<Extended>(i) * static_cast<Extended>(c) + static_cast<Extended>(t));
#else
    return soft::ScaledSumLow32(i, c, t);
#endif
}

// The word for offset (u, v): n = u*u + v*v and d = |u + v| in 32-bit
// arithmetic (wrapping, as the 32-bit original does, for images wider than
// 16384 pixels, where rotated offsets can overflow), word 0 where d = 0,
// otherwise truncate(K * n / d) in extended.
inline std::uint32_t PixelWord(std::int32_t u, std::int32_t v, Extended k) {
    const std::uint32_t uu = static_cast<std::uint32_t>(u);
    const std::uint32_t vv = static_cast<std::uint32_t>(v);
    const std::int32_t n = static_cast<std::int32_t>(uu * uu + vv * vv);
    const std::int32_t sum = static_cast<std::int32_t>(uu + vv);
    const std::uint32_t d = sum < 0 ? 0u - static_cast<std::uint32_t>(sum) : static_cast<std::uint32_t>(sum);
    if (d == 0) return 0;
    return QuotientLow32(k, n, d);
}

// Cosine and sine of the frame angle, evaluated in extended and rounded to float.
struct Rotation {
    float ca;
    float sa;
};
Rotation RotationOf(float angle);

// Everything a row needs that is fixed for the whole band.
struct BandGeometry {
    std::int32_t hw;       // image width / 2
    std::int32_t hh;       // image height / 2
    std::int32_t columns;  // words to write per row (never more than the row holds)
    Extended k;            // PhaseFactor of the frame
};

// Reference row fillers: the rule exactly as stated, one pixel after another.
// `row` is row r of the frame bitmap; columns 0 .. g.columns - 1 are written.
void FillRowFlatReference(std::uint32_t* row, std::int32_t r, const BandGeometry& g);
void FillRowRotatedReference(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot);

// Two doubles just below and just above K / |s| for every s from -Reach() to
// Reach() (both 0 for s = 0), where s = u + v and d = |s|. With this table a
// fast filler multiplies n by the entries of s instead of dividing, and the two
// products bracket the quotient. Along a row without rotation s runs through
// consecutive integers, so a row reads a contiguous run of entries; along a
// rotated row s moves by less than two a column, so eight columns read a
// window of sixteen. Built once per band for the band's rows; empty
// (Reach() < 0) when K is not exact in double, the band is too wide for the fast
// fillers, memory is short or double arithmetic is not strict in this build.
class FactorTable {
public:
    FactorTable() = default;
    // For rows firstRow .. lastRow - 1 of g without rotation.
    FactorTable(const BandGeometry& g, std::int32_t firstRow, std::int32_t lastRow);
    // For rows firstRow .. lastRow - 1 of g rotated by rot: every sum u + v of those rows.
    FactorTable(const BandGeometry& g, Rotation rot, std::int32_t firstRow, std::int32_t lastRow);
    std::int32_t Reach() const { return reach_; }
    // The K the entries were made for, in double; fillers ignore a table made for another.
    double K() const { return k_; }
    // The entries for s, with -Reach() <= s <= Reach(): at most K/|s| (1 - 2^-51), at least K/|s| (1 + 2^-51).
    const double* Low(std::int32_t s) const { return values_.get() + reach_ + s; }
    const double* High(std::int32_t s) const { return values_.get() + 3 * static_cast<std::int64_t>(reach_) + 1 + s; }

private:
    void Fill(double k, std::int64_t reach);
    std::unique_ptr<double[]> values_;
    std::int32_t reach_ = -1;
    double k_ = 0.0;
};

// The row fillers RenderBand uses. They give the same words as the reference
// fillers for every input; a faster implementation may stand behind them.
// `factors`, when given, may speed up the rows its range covers.
void FillRowFlat(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const FactorTable* factors = nullptr);
void FillRowRotated(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                    const FactorTable* factors = nullptr);
// Whether FillRowRotated's rows take a table's factors at all; when not, a band need not make one.
bool RotatedRowsTakeFactors();

// Without rotation the word of (u, v) is the word of (-u, -v): n and |u + v|
// are the same for both, in 32-bit arithmetic too. So row r holds row
// 2 * g.hh - r turned end for end: column i there is column 2 * g.hw - i here.
// Fills row r from `mirror`, that row as FillRowFlat left it; the columns
// whose partner lies outside it (column 0 of an even width, or a bitmap
// narrower than the image) are worked out by the rule.
void FillRowFlatFromMirror(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const std::uint32_t* mirror);
// Whether frames without rotation are best rendered as their upper half, each
// row then copied into its partner, with the row fillers RenderBand uses.
bool FlatFramesMirrored();

}  // namespace corvane
