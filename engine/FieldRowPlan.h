// Per-row set-up shared by the fast row fillers: when double arithmetic decides the rule's words, the constants a row needs, and the exact per-pixel fallbacks.
// Pure arithmetic on double and the extended format; no platform code, no vector intrinsics.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FieldPattern.h"

namespace corvane::fast {

// Why double arithmetic gives the rule's words
// ---------------------------------------------
// The rule truncates q = K*n/d evaluated in the 80-bit format. The fast fillers
// evaluate it in double and keep the double truncation only where no integer can
// lie between the two evaluations; elsewhere the pixel is redone in extended.
//
// Exact inputs. K = |P| * 0.1f with |P| <= 2^15 and 0.1f = 13421773 * 2^-27 is an
// integer below 2^39 times 2^-27: double holds it exactly. The row plans below
// only accept rows where n = u*u + v*v stays below 2^31 (so the 32-bit sums do not
// wrap) and d = |u + v| below 2^17; both, and the offsets themselves, are exact
// in double. The first rounding that can differ is that of K*n (up to 70 bits).
//
// Quotient. With e = 2^-53, E = 2^-64 and q the real quotient K*n/d:
//   qd = RN53(RN53(K*n) / d) = q (1 + a1)(1 + a2),  |a1|, |a2| <= e
//   qx = RN64(RN64(K*n) / d) = q (1 + b1)(1 + b2),  |b1|, |b2| <= E
// so |qd - qx| <= q (2e + e^2 + 2E + E^2) < 1.001 * 2^-52 * q, and as
// q <= qd / (1 - 2e), |qd - qx| < 2^-51 * qd. If qd is at least 2^-51 * qd away
// from every integer, no integer lies in the closed interval between qd and qx,
// so both truncate alike. qd = 0 only when K*n = 0, and then qx = 0 too: the
// test uses a strict "<", so a zero tolerance passes. A quotient that is exactly
// an integer (rare) fails the test and is recomputed, since qx may sit just below.
// The fallback rate is about 2^-50 * q per pixel. q is largest next to the
// d = 0 diagonal (d = 1: q = K*n, about 2^32 at most at 1080p), so at 1080p a
// frame has far fewer than one such pixel on average (none in 128 frames
// sampled over the period, either rotation mode).
//
// Multiplication instead of division. A plain table of RN53(1/d) would round three
// times, qd = RN53(RN53(K*n) * RN53(1/d)), and |qd - qx| <= q (3e + 2E + O(e^2))
// < 0.76 * 2^-51 * q would still pass the test above. FactorTable does
// better: for each d it holds two doubles
//   lo <= (K/d)(1 - 2^-51)  and  hi >= (K/d)(1 + 2^-51)
// (RN53(K/d), whose error is at most e, moved eight steps of its bit pattern
// down and up; each step moves it by at least e of its value). Since
// qx = q (1 + b), |b| <= 2E + E^2 < 2^-62, the exact products satisfy
//   n*lo < qx < n*hi  (when K*n > 0; else all three are 0),
// and so do their roundings: RN53(n*lo) <= n*lo (1 + e) < q (1 - 2^-51)(1 + e) < qx,
// and likewise RN53(n*hi) > qx. When trunc of the lower and of the upper value
// agree, every number between them, qx included, truncates alike: that is the
// word. The AVX-512 filler gets trunc exactly, with no rounding of the products,
// from one fused multiply-add rounded down: RD(n*lo + 1.5 * 2^52) is
// 1.5 * 2^52 + floor(n*lo) for 0 <= n*lo < 2^51. The others round the products
// to nearest and truncate those. The window n*(hi - lo) is 2^-49 to 2^-48
// times q, two to four times the one above, and so is the fallback rate. For
// d = 0 both entries are 0: both values 0, word 0. Nothing here depends on
// where n and d come from, so rotated rows, whose offsets are exact integers
// too, may use the same table (see below).
//
// Bracketing the quotient. A filler may also round n/d once and take the
// word from two products of it: lo = RN53(RN53(n/d) * kl) with kl = RN53(K (1 - 2^-50))
// and hi = RN53(RN53(n/d) * kh) with kh = RN53(K (1 + 2^-50)). Three roundings
// of at most e each give lo <= q (1 - 2^-50)(1 + e)^3 < q (1 - 2^-63) <= qx and
// hi >= q (1 + 2^-50)(1 - e)^3 > q (1 + 2^-63) >= qx, so when floor(lo) and
// floor(hi) agree, qx truncates to that integer. K = 0 makes both 0. The
// window is about 2^-49 q, as for the table's factors.
//
// Word. q < 2^12 * 2^31 = 2^43 < 2^52, so trunc(qd) is an integer that double
// holds exactly, and the low 32 bits of trunc(qd) + 2^52's bit pattern are the
// low 32 bits of that integer: the word.
//
// Rotated coordinates. X = i*ca - A (and i*sa + B): i*ca is exact in double
// (|i| < 2^24, ca a float), A is a float, so xd = RN53(X) and xx = RN64(X)
// differ by at most (e + E)|X| < 2^-51 |xd|, and the same test decides whether
// trunc(xd) = trunc(xx). Better still, every term of the row is a multiple of
// g = the smallest unit in the last place among ca and A; when |X| < 2^53 * g
// for the whole row, xd = X exactly and nothing needs testing. That holds for
// every row except when ca or A (sa or B) is tiny, near multiples of pi/2.
inline constexpr double kTolerance = 0x1p-51;

// Largest n (and so largest squared offset) a fast row may reach.
inline constexpr double kMaxSquare = 2147483647.0;
// Largest column count and row index a fast rotated row takes: keeps i*ca and r*sa exact in double.
inline constexpr std::int32_t kMaxIndex = 1 << 24;

// 2^52: added to an integer-valued double below 2^52 it puts the integer in the low mantissa bits.
inline constexpr double kMantissaShift = 0x1p52;

// K as a double, when the frame's factor is exact in double and below 2^12.
inline bool PhaseFactorAsDouble(Extended k, double& out) {
    const double kd = static_cast<double>(k);
    if (!(kd >= 0.0 && kd < 4096.0) || static_cast<Extended>(kd) != k) return false;
    out = kd;
    return true;
}

// True when `table` (which may be null) was made for K = k and holds every s with |s| <= reach.
inline bool TableCovers(const FactorTable* table, double k, double reach) {
    return table != nullptr && table->K() == k && table->Reach() >= 0 && static_cast<double>(table->Reach()) >= reach;
}

struct FlatRowPlan {
    double k;        // K of the frame
    double v;        // r - hh
    double vv;       // v * v
    std::int32_t v32;
    // Entry i is the low / high factor for d = |u + v| at column i, when the band's table covers the row; else null.
    const double* low;
    const double* high;
};

// Accepts the row when every offset of it keeps n below 2^31; takes the
// row's run of `table` (which may be null) when the table covers it.
inline bool PlanFlatRow(std::int32_t r, const BandGeometry& g, const FactorTable* table, FlatRowPlan& plan) {
    if (!PhaseFactorAsDouble(g.k, plan.k)) return false;
    constexpr std::int64_t kMaxOffset = 46340;  // keeps the squares below from overflowing
    const std::int64_t hw = g.hw;
    const std::int64_t uMax = std::max(std::llabs(hw), std::llabs(static_cast<std::int64_t>(g.columns) - 1 - hw));
    const std::int64_t v = static_cast<std::int64_t>(r) - g.hh;
    if (uMax > kMaxOffset || std::llabs(v) > kMaxOffset) return false;
    if (static_cast<double>(uMax * uMax + v * v) > kMaxSquare) return false;
    plan.v32 = static_cast<std::int32_t>(v);
    plan.v = static_cast<double>(v);
    plan.vv = static_cast<double>(v * v);
    plan.low = plan.high = nullptr;
    const std::int64_t first = v - hw;  // u + v at column 0
    const std::int64_t last = first + g.columns - 1;
    if (g.columns > 0 && TableCovers(table, plan.k, static_cast<double>(std::max(-first, last)))) {
        plan.low = table->Low(static_cast<std::int32_t>(first));
        plan.high = table->High(static_cast<std::int32_t>(first));
    }
    return true;
}

// True when every c*i + a with integer i and |c*i + a| < bound is exact in double.
inline bool SumsAreExact(float c, float a, double bound) {
    constexpr int kNone = 1 << 20;
    int e = kNone;
    if (c != 0.0f) e = std::ilogb(c);
    if (a != 0.0f) e = std::min(e, std::ilogb(a));
    if (e == kNone) return true;
    // Both terms are multiples of 2^(e - 23); such a multiple below 2^(e + 30) has at most 53 bits.
    return bound <= std::ldexp(1.0, e + 30);
}

// Where a rotated row's offsets can go, for rows whose coordinates and
// offsets stay where double is exact (or testable) and n below 2^31.
struct RotatedRowBounds {
    float a, b;              // float(r * sa), float(r * ca)
    double xMax, yMax;       // strict bounds on |x| and |y| over the row
    double uMax, vMax;       // strict bounds on |u| and |v| over the row
};

// False for rows the fast fillers leave to the reference (rows of larger images, odd rotations).
inline bool BoundRotatedRow(std::int32_t r, const BandGeometry& g, Rotation rot, RotatedRowBounds& out) {
    if (g.columns > kMaxIndex || r > kMaxIndex || r < -kMaxIndex) return false;
    // r*sa and r*ca are exact in double as in extended, so one rounding to float each, as the rule has it.
    out.a = static_cast<float>(static_cast<double>(r) * rot.sa);
    out.b = static_cast<float>(static_cast<double>(r) * rot.ca);
    const double last = static_cast<double>(g.columns) - 1.0;
    // The +1 covers the bounds' own rounding.
    out.xMax = last * std::fabs(static_cast<double>(rot.ca)) + std::fabs(static_cast<double>(out.a)) + 1.0;
    out.yMax = last * std::fabs(static_cast<double>(rot.sa)) + std::fabs(static_cast<double>(out.b)) + 1.0;
    out.uMax = out.xMax + std::fabs(static_cast<double>(g.hw));
    out.vMax = out.yMax + std::fabs(static_cast<double>(g.hh));
    // Written so that NaN or infinite rotations fail it.
    return out.uMax * out.uMax + out.vMax * out.vMax <= kMaxSquare - 65536.0;
}

// Rotated rows through a FactorTable: a pixel's s = u + v has |s| < uMax + vMax.
inline double RotatedReach(const RotatedRowBounds& bounds) { return std::ceil(bounds.uMax + bounds.vMax); }

struct RotatedRowPlan {
    double k;       // K of the frame
    double ca, sa;  // the rotation
    double a, b;    // float(r * sa), float(r * ca)
    double hw, hh;
    bool check;     // coordinates may round: test each against the nearest integer
    // The table's entries for s = 0, when the band's table covers the row; else null.
    const double* low;
    const double* high;
};

// Accepts the row when its coordinates and offsets stay where double is exact
// (or testable) and n below 2^31; rows of larger images go to the reference.
// Takes `table` (which may be null) when it covers the row.
inline bool PlanRotatedRow(std::int32_t r, const BandGeometry& g, Rotation rot, const FactorTable* table,
                           RotatedRowPlan& plan) {
    if (!PhaseFactorAsDouble(g.k, plan.k)) return false;
    RotatedRowBounds bounds;
    if (!BoundRotatedRow(r, g, rot, bounds)) return false;
    plan.ca = rot.ca;
    plan.sa = rot.sa;
    plan.a = bounds.a;
    plan.b = bounds.b;
    plan.hw = g.hw;
    plan.hh = g.hh;
    plan.check = !SumsAreExact(rot.ca, -bounds.a, bounds.xMax) || !SumsAreExact(rot.sa, bounds.b, bounds.yMax);
    plan.low = plan.high = nullptr;
    if (TableCovers(table, plan.k, RotatedReach(bounds))) {
        plan.low = table->Low(0);
        plan.high = table->High(0);
    }
    return true;
}

// The frame's factor moved down and up by 2^-50 of it (see "Bracketing the quotient" above).
inline double QuotientFactorBelow(double k) { return k * (1.0 - 0x1p-50); }
inline double QuotientFactorAbove(double k) { return k * (1.0 + 0x1p-50); }

// The low 32 bits of a non-negative integer-valued double below 2^52.
inline std::uint32_t LowWord(double t) {
    const double shifted = t + kMantissaShift;
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<std::uint32_t>(bits);
}

// trunc(q) for 0 <= q < 2^43 without a 64-bit conversion (32-bit x86 has none
// in SSE2) and without a data-dependent branch. Rounding q - 0.5 to the nearest
// integer gives floor(q), except for an integer q, where the tie may go to
// q - 1; NearInteger flags an integer q either way (its distance is 0 or 1), so
// such a result is never used.
inline double TruncNonNegative(double q) {
    constexpr double kRound = 0x1.8p52;  // (x + kRound) - kRound rounds |x| < 2^51 to an integer
    return ((q - 0.5) + kRound) - kRound;
}

// True when x is too close to an integer for trunc(x) to be trusted; xt = trunc(x).
inline bool NearInteger(double x, double xt) {
    const double f = std::fabs(x - xt);  // exact; 0 <= f <= 1
    const double tol = std::fabs(x) * kTolerance;
    return f < tol || 1.0 - f < tol;
}

// The word for exact offsets (u, v) if double decides it; false when only the extended rule can.
inline bool QuotientWord(double k, double u, double v, std::uint32_t& word) {
    const double s = u + v;
    if (s == 0.0) {
        word = 0;
        return true;
    }
    const double n = u * u + v * v;
    const double q = k * n / std::fabs(s);
    const double t = TruncNonNegative(q);
    if (NearInteger(q, t)) return false;
    word = LowWord(t);
    return true;
}

// The word for n (exact) between a table's low and high factors, if both
// products truncate alike; false when only the extended rule can decide.
// TruncNonNegative(x) is in [x - 1, x], and floor(x) unless x is an integer.
// Both giving m means m <= n*lo < qx < n*hi <= m + 1 (rounded products), so qx
// truncates to m.
inline bool BracketWord(double n, double low, double high, std::uint32_t& word) {
    const double lo = TruncNonNegative(n * low);
    if (lo != TruncNonNegative(n * high)) return false;
    word = LowWord(lo);
    return true;
}

// Pixel i of a flat row, exact: double when it decides, else the extended rule.
inline std::uint32_t FlatPixel(std::int32_t i, std::int32_t r, const BandGeometry& g, const FlatRowPlan& p) {
    std::uint32_t word;
    const double u = static_cast<double>(i - g.hw);
    if (p.low != nullptr ? BracketWord(u * u + p.vv, p.low[i], p.high[i], word) : QuotientWord(p.k, u, p.v, word))
        return word;
    return PixelWord(i - g.hw, r - g.hh, g.k);
}

// Pixel i of a rotated row in the extended format, as the rule states it.
inline std::uint32_t RotatedPixelExtended(std::int32_t i, const BandGeometry& g, const RotatedRowPlan& p) {
    // p.ca, p.sa, p.a and p.b hold floats.
    const std::uint32_t x = ScaledSumLow32(i, static_cast<float>(p.ca), -static_cast<float>(p.a));
    const std::uint32_t y = ScaledSumLow32(i, static_cast<float>(p.sa), static_cast<float>(p.b));
    return PixelWord(static_cast<std::int32_t>(x - static_cast<std::uint32_t>(g.hw)),
                     static_cast<std::int32_t>(y - static_cast<std::uint32_t>(g.hh)), g.k);
}

// Pixel i of a rotated row, exact: double when it decides, else extended.
inline std::uint32_t RotatedPixel(std::int32_t i, const BandGeometry& g, const RotatedRowPlan& p) {
    const double fi = static_cast<double>(i);
    const double x = fi * p.ca - p.a;
    const double y = fi * p.sa + p.b;
    // |x|, |y| < 2^31 here, so the 32-bit conversion truncates as the rule does.
    const auto xt = static_cast<std::int32_t>(x);
    const auto yt = static_cast<std::int32_t>(y);
    if (p.check && (NearInteger(x, static_cast<double>(xt)) || NearInteger(y, static_cast<double>(yt))))
        return RotatedPixelExtended(i, g, p);
    // The plan's bounds keep |u|, |v| and n = u*u + v*v below 2^31: the offsets
    // and n are exact in 32-bit integers, which leaves the double units the
    // quotient's arithmetic alone.
    const std::int32_t u = xt - g.hw, v = yt - g.hh;
    std::uint32_t word;
    if (p.low != nullptr) {
        // |s| is below the table's reach.
        const std::int32_t s = u + v;
        if (BracketWord(static_cast<double>(u * u + v * v), p.low[s], p.high[s], word)) return word;
    } else if (QuotientWord(p.k, static_cast<double>(u), static_cast<double>(v), word)) {
        return word;
    }
    return RotatedPixelExtended(i, g, p);
}

}  // namespace corvane::fast
