// The AVX-512 row fillers: eight pixels per vector in double, pixels that double cannot decide redone exactly.
// Pure arithmetic with x86 intrinsics; no platform code. Built for every x86 target, run only where the processor has AVX-512F.
#include "FieldKernelEntries.h"

#if CORVANE_X86_KERNELS

#include <immintrin.h>

#include "FieldRowPlan.h"

// Per-function targets keep AVX-512 out of everything else this file compiles.
#define CORVANE_AVX512 __attribute__((target("avx512f")))
#define CORVANE_AVX512_INLINE __attribute__((target("avx512f"), always_inline)) inline

namespace corvane::kernels {
namespace {

// The all-lanes masked forms: the plain ones start from an "undefined" vector
// that GCC 12 warns about as maybe uninitialized.
constexpr __mmask8 kAll = 0xFF;

CORVANE_AVX512_INLINE __m512d Trunc(__m512d x) {
    return _mm512_maskz_roundscale_pd(kAll, x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// Lanes where x (with xt = trunc(x)) is too close to an integer to trust xt.
CORVANE_AVX512_INLINE __mmask8 NearInteger(__m512d x, __m512d xt) {
    const __m512d f = _mm512_abs_pd(_mm512_sub_pd(x, xt));
    const __m512d tol = _mm512_mul_pd(_mm512_abs_pd(x), _mm512_set1_pd(fast::kTolerance));
    return _mm512_cmp_pd_mask(f, tol, _CMP_LT_OQ) |
           _mm512_cmp_pd_mask(_mm512_sub_pd(_mm512_set1_pd(1.0), f), tol, _CMP_LT_OQ);
}

// The same for a quotient q >= 0 with t = trunc(q).
CORVANE_AVX512_INLINE __mmask8 NearIntegerQuotient(__m512d q, __m512d t) {
    const __m512d f = _mm512_sub_pd(q, t);
    const __m512d tol = _mm512_mul_pd(q, _mm512_set1_pd(fast::kTolerance));
    return _mm512_cmp_pd_mask(f, tol, _CMP_LT_OQ) |
           _mm512_cmp_pd_mask(_mm512_sub_pd(_mm512_set1_pd(1.0), f), tol, _CMP_LT_OQ);
}

// Words for exact offsets u, v (n < 2^31), each in the low 32 bits of its 64-bit
// lane; `bad` gets the lanes double cannot decide.
CORVANE_AVX512_INLINE __m512i WideWords(__m512d k, __m512d u, __m512d v, __mmask8& bad) {
    const __m512d n = _mm512_add_pd(_mm512_mul_pd(u, u), _mm512_mul_pd(v, v));
    const __m512d d = _mm512_abs_pd(_mm512_add_pd(u, v));
    const __mmask8 nonzero = _mm512_cmp_pd_mask(d, _mm512_setzero_pd(), _CMP_NEQ_OQ);
    // d = 0 lanes get q = 0: word 0, and the test below passes them.
    const __m512d q = _mm512_maskz_div_pd(nonzero, _mm512_mul_pd(k, n), d);
    const __m512d t = Trunc(q);
    bad = NearIntegerQuotient(q, t);
    return _mm512_castpd_si512(_mm512_add_pd(t, _mm512_set1_pd(fast::kMantissaShift)));
}

// The same words, packed.
CORVANE_AVX512_INLINE __m256i Words(__m512d k, __m512d u, __m512d v, __mmask8& bad) {
    return _mm512_maskz_cvtepi64_epi32(kAll, WideWords(k, u, v, bad));  // keeps the low 32 bits
}

// 1.5 * 2^52: RD(x + kFloorShift) is kFloorShift + floor(x) for 0 <= x < 2^51,
// and the low 32 bits of its bit pattern are those of floor(x).
constexpr double kFloorShift = 0x1.8p52;

// kFloorShift + floor(n * f), with the product exact inside the fused operation (see FieldRowPlan.h).
CORVANE_AVX512_INLINE __m512i FloorShifted(__m512d n, __m512d f) {
    return _mm512_castpd_si512(
        _mm512_fmadd_round_pd(n, f, _mm512_set1_pd(kFloorShift), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// The same for eight consecutive factors from f.
CORVANE_AVX512_INLINE __m512i FloorShifted(__m512d n, const double* f) { return FloorShifted(n, _mm512_loadu_pd(f)); }

// A frame's rows are written once and then only read, by the display server
// or the compositor: a flat row that starts on a cache line takes streaming
// stores, which do not read each line in before overwriting it (measured: 15
// to 25 % less time for flat rows, whose stores bound them; rotated rows,
// bound by their arithmetic, took longer with them). They are weakly ordered,
// so an sfence comes before any plain store to the same words and at the
// row's end.
// Only a frame too large to stay in the cache gains from them; a smaller one
// is written faster into the cache, where the server then reads it. One
// thread filling flat frames, plain against streaming stores: 1280x800 0.16
// against 0.27 ms, 1920x1080 0.38 against 0.42, 2560x1440 0.92 against 0.63,
// 3840x2160 2.33 against 1.84 (AMD Zen 5, under load). So frames of more than
// 8 MiB stream.
constexpr std::int64_t kStreamedFrameBytes = std::int64_t{8} << 20;
CORVANE_AVX512_INLINE bool Streams(const std::uint32_t* row, const BandGeometry& g) {
    const std::int64_t frameBytes = std::int64_t{g.columns} * (2 * std::int64_t{g.hh}) * 4;
    return frameBytes > kStreamedFrameBytes && (reinterpret_cast<std::uintptr_t>(row) & 63) == 0;
}

// Sixteen words at `to` (a multiple of sixteen words from the row's start).
CORVANE_AVX512_INLINE void Store16(std::uint32_t* to, __m512i words, bool stream) {
    if (stream) _mm512_stream_si512(reinterpret_cast<__m512i*>(to), words);
    else _mm512_storeu_si512(to, words);
}

// Redoes, exactly, the pixels of columns 0 .. end - 1 (a multiple of 8) whose
// low and high values truncate differently.
CORVANE_AVX512 void FixFlatRowByFactors(std::uint32_t* row, std::int32_t end, const BandGeometry& g, const fast::FlatRowPlan& p) {
    const __m512d vv = _mm512_set1_pd(p.vv);
    const __m512d eight = _mm512_set1_pd(8.0);
    __m512d u = _mm512_add_pd(_mm512_set1_pd(-static_cast<double>(g.hw)),
                              _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0));
    for (std::int32_t i = 0; i < end; i += 8) {
        const __m512d n = _mm512_fmadd_pd(u, u, vv);
        const __mmask8 bad = _mm512_cmp_epi64_mask(FloorShifted(n, p.low + i), FloorShifted(n, p.high + i), _MM_CMPINT_NE);
        for (int lane = 0; lane < 8; ++lane)
            if (bad & (1u << lane)) row[i + lane] = PixelWord(i + lane - g.hw, p.v32, g.k);
        u = _mm512_add_pd(u, eight);
    }
}

// A flat row whose plan has its factors: two fused multiply-adds instead of a
// division per pixel, sixteen pixels a step. Whether any pixel needs the exact
// rule is gathered over the whole row and looked at once, at its end.
CORVANE_AVX512 void FlatRowByFactors(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const fast::FlatRowPlan& p) {
    const __m512d vv = _mm512_set1_pd(p.vv);
    const __m512d eight = _mm512_set1_pd(8.0);
    // The even 32-bit halves of two vectors of 64-bit lanes, in order.
    const __m512i lowHalves = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    __m512d u = _mm512_add_pd(_mm512_set1_pd(-static_cast<double>(g.hw)),
                              _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0));
    const std::int32_t columns = g.columns;
    const double* low = p.low;
    const double* high = p.high;
    __m512i differ = _mm512_setzero_si512();
    const bool stream = Streams(row, g);
    std::int32_t i = 0;
    for (; i + 16 <= columns; i += 16) {
        const __m512d n0 = _mm512_fmadd_pd(u, u, vv);  // exact: integers below 2^31
        u = _mm512_add_pd(u, eight);
        const __m512d n1 = _mm512_fmadd_pd(u, u, vv);
        u = _mm512_add_pd(u, eight);
        const __m512i lo0 = FloorShifted(n0, low + i), hi0 = FloorShifted(n0, high + i);
        const __m512i lo1 = FloorShifted(n1, low + i + 8), hi1 = FloorShifted(n1, high + i + 8);
        differ = _mm512_or_si512(differ, _mm512_or_si512(_mm512_xor_si512(lo0, hi0), _mm512_xor_si512(lo1, hi1)));
        Store16(row + i, _mm512_permutex2var_epi32(lo0, lowHalves, lo1), stream);
    }
    if (stream) _mm_sfence();
    if (__builtin_expect(_mm512_test_epi64_mask(differ, differ) != 0, 0)) FixFlatRowByFactors(row, i, g, p);
    for (; i < columns; ++i) row[i] = fast::FlatPixel(i, r, g, p);
}

// Redoes, exactly, the lanes of `redo` among the eight columns from i.
CORVANE_AVX512_INLINE void RedoRotated(std::uint32_t* row, std::int32_t i, unsigned redo, const BandGeometry& g,
                                       const fast::RotatedRowPlan& p) {
    if (__builtin_expect(redo != 0, 0)) {
        for (int lane = 0; lane < 8; ++lane)
            if (redo & (1u << lane)) row[i + lane] = fast::RotatedPixelExtended(i + lane, g, p);
    }
}

// The coordinates of a rotated row, eight columns a vector, from column 0 on.
// With the check, each vector's are computed from its columns (x rounded
// once, as the rule's extended x is); without it every coordinate of the row
// is exact in double (see FieldRowPlan.h), and so is each sum of the previous
// one and a step.
template <bool kCheck>
struct RotatedCoordinates {
    CORVANE_AVX512_INLINE explicit RotatedCoordinates(const fast::RotatedRowPlan& p)
        : ca(_mm512_set1_pd(p.ca)),
          sa(_mm512_set1_pd(p.sa)),
          a(_mm512_set1_pd(p.a)),
          b(_mm512_set1_pd(p.b)),
          stepX(_mm512_set1_pd(8.0 * p.ca)),
          stepY(_mm512_set1_pd(8.0 * p.sa)),
          fi(_mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0)) {
        Compute();
    }
    CORVANE_AVX512_INLINE void Next() {
        if (kCheck) {
            fi = _mm512_add_pd(fi, _mm512_set1_pd(8.0));
            Compute();
        } else {
            x = _mm512_add_pd(x, stepX);
            y = _mm512_add_pd(y, stepY);
        }
    }
    // fi * ca is exact, so the fused form rounds x once, as the separate product and difference do.
    CORVANE_AVX512_INLINE void Compute() {
        x = _mm512_fmsub_pd(fi, ca, a);
        y = _mm512_fmadd_pd(fi, sa, b);
    }
    __m512d ca, sa, a, b, stepX, stepY, fi, x, y;
};

// The words of the next eight columns of a rotated row, packed, from n/d and
// the frame's factor moved down and up (see FieldRowPlan.h, "Bracketing");
// the lanes double cannot decide are returned. Here the products are exact
// inside the fused operations, which only narrows the bracket. d = 0 lanes
// get q = 0: word 0.
template <bool kCheck>
CORVANE_AVX512_INLINE __mmask8 BracketedWords(const fast::RotatedRowPlan& p, RotatedCoordinates<kCheck>& c,
                                              __m512d kLow, __m512d kHigh, __m256i& words) {
    const __m512d xt = Trunc(c.x);
    const __m512d yt = Trunc(c.y);
    const __mmask8 badXY = kCheck ? NearInteger(c.x, xt) | NearInteger(c.y, yt) : 0;
    c.Next();
    const __m512d u = _mm512_sub_pd(xt, _mm512_set1_pd(p.hw));
    const __m512d v = _mm512_sub_pd(yt, _mm512_set1_pd(p.hh));
    const __m512d n = _mm512_fmadd_pd(u, u, _mm512_mul_pd(v, v));  // exact: an integer below 2^31
    const __m512d d = _mm512_abs_pd(_mm512_add_pd(u, v));
    const __mmask8 nonzero = _mm512_cmp_pd_mask(d, _mm512_setzero_pd(), _CMP_NEQ_OQ);
    const __m512d q = _mm512_maskz_div_pd(nonzero, n, d);
    const __m512i lo = FloorShifted(q, kLow);
    const __m512i hi = FloorShifted(q, kHigh);
    words = _mm512_maskz_cvtepi64_epi32(kAll, lo);  // keeps the low 32 bits
    return badXY | _mm512_cmp_epi64_mask(lo, hi, _MM_CMPINT_NE);
}

// A rotated row: eight columns a vector; the pixels double does not decide are redone exactly.
template <bool kCheck>
CORVANE_AVX512 void RotatedRow(std::uint32_t* row, const BandGeometry& g, const fast::RotatedRowPlan& p) {
    const __m512d kLow = _mm512_set1_pd(fast::QuotientFactorBelow(p.k));
    const __m512d kHigh = _mm512_set1_pd(fast::QuotientFactorAbove(p.k));
    RotatedCoordinates<kCheck> c(p);
    std::int32_t i = 0;
    for (; i + 8 <= g.columns; i += 8) {
        __m256i words;
        const __mmask8 bad = BracketedWords(p, c, kLow, kHigh, words);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), words);
        RedoRotated(row, i, bad, g, p);
    }
    for (; i < g.columns; ++i) row[i] = fast::RotatedPixel(i, g, p);
}

}  // namespace

CORVANE_AVX512 void FillRowFlatAvx512(std::uint32_t* row, std::int32_t r, const BandGeometry& g,
                                      const FactorTable* factors) {
    fast::FlatRowPlan p;
    if (!fast::PlanFlatRow(r, g, factors, p)) {
        FillRowFlatReference(row, r, g);
        return;
    }
    if (p.low != nullptr) {
        FlatRowByFactors(row, r, g, p);
        return;
    }
    const __m512d k = _mm512_set1_pd(p.k);
    const __m512d v = _mm512_set1_pd(p.v);
    const __m512d eight = _mm512_set1_pd(8.0);
    __m512d u = _mm512_add_pd(_mm512_set1_pd(-static_cast<double>(g.hw)),
                              _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0));
    std::int32_t i = 0;
    for (; i + 8 <= g.columns; i += 8) {
        __mmask8 bad;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), Words(k, u, v, bad));
        if (__builtin_expect(bad != 0, 0)) {
            for (int lane = 0; lane < 8; ++lane)
                if (bad & (1u << lane)) row[i + lane] = PixelWord(i + lane - g.hw, p.v32, g.k);
        }
        u = _mm512_add_pd(u, eight);
    }
    for (; i < g.columns; ++i) row[i] = fast::FlatPixel(i, r, g, p);
}

CORVANE_AVX512 void FillRowRotatedAvx512(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                                         const FactorTable* factors) {
    fast::RotatedRowPlan p;
    if (!fast::PlanRotatedRow(r, g, rot, factors, p)) {
        FillRowRotatedReference(row, r, g, rot);
        return;
    }
    // Rotated rows divide, with or without the band's table: one division
    // for eight pixels costs less here than looking up their eight factors
    // (measured: about half the time a rotated row took through the table).
    if (p.check) RotatedRow<true>(row, g, p);
    else RotatedRow<false>(row, g, p);
}

}  // namespace corvane::kernels

#endif  // CORVANE_X86_KERNELS
