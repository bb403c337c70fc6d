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
CORVANE_AVX512_INLINE bool Streams(const std::uint32_t* row) { return (reinterpret_cast<std::uintptr_t>(row) & 63) == 0; }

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
    const bool stream = Streams(row);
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

// The offsets of a rotated row at eight columns fi; `bad` gets the lanes whose
// coordinates may truncate otherwise in extended (only when the plan asks for the check).
template <bool kCheck>
CORVANE_AVX512_INLINE void RotatedOffsets(const fast::RotatedRowPlan& p, __m512d fi, __m512d& u, __m512d& v,
                                          __mmask8& bad) {
    // fi * ca is exact, so the fused form rounds x once, as the separate product and difference do.
    const __m512d x = _mm512_fmsub_pd(fi, _mm512_set1_pd(p.ca), _mm512_set1_pd(p.a));
    const __m512d y = _mm512_fmadd_pd(fi, _mm512_set1_pd(p.sa), _mm512_set1_pd(p.b));
    const __m512d xt = Trunc(x);
    const __m512d yt = Trunc(y);
    bad = kCheck ? NearInteger(x, xt) | NearInteger(y, yt) : 0;
    u = _mm512_sub_pd(xt, _mm512_set1_pd(p.hw));
    v = _mm512_sub_pd(yt, _mm512_set1_pd(p.hh));
}

// s + kSumShift, for an integer |s| < 2^51, has the bit pattern kSumShiftBits + s,
// so its low 32 bits are s.
constexpr double kSumShift = kFloorShift;
constexpr std::int64_t kSumShiftBits = 0x4338000000000000;  // 1.5 * 2^52

// 1 + 2^-48: the rounded product of n and the low factor, times this, is above
// the quotient (see FieldRowPlan.h), so one gathered factor gives both bounds.
constexpr double kAboveLow = 1.0 + 0x1p-48;

// The words of eight columns fi of a rotated row from the band's table, through
// the window of sixteen entries around lane 0's s (see FieldRowPlan.h), and
// the lanes whose words these are not: coordinates that may truncate otherwise
// in extended (only when the plan asks for the check), s outside the window,
// or lower and upper bounds that truncate differently.
template <bool kCheck>
CORVANE_AVX512_INLINE __mmask8 WordsByWindow(const fast::RotatedRowPlan& p, __m512d fi, __m512i& words) {
    __m512d u, v;
    __mmask8 bad;
    RotatedOffsets<kCheck>(p, fi, u, v, bad);
    const __m512i sBits = _mm512_castpd_si512(_mm512_add_pd(_mm512_add_pd(u, v), _mm512_set1_pd(kSumShift)));
    const std::int32_t first = _mm512_cvtsi512_si32(sBits) + p.window;
    const __m512i index = _mm512_sub_epi64(sBits, _mm512_set1_epi64(kSumShiftBits + first));  // s - first
    // A lane outside the window gets some entry of it, and is flagged.
    bad |= _mm512_cmp_epu64_mask(index, _mm512_set1_epi64(fast::kWindowSize - 1), _MM_CMPINT_GT);
    const __m512d low = _mm512_permutex2var_pd(_mm512_loadu_pd(p.low + first), index, _mm512_loadu_pd(p.low + first + 8));
    const __m512d n = _mm512_fmadd_pd(u, u, _mm512_mul_pd(v, v));  // exact: an integer below 2^31
    const __m512i lo = FloorShifted(n, low);
    const __m512i hi = FloorShifted(_mm512_mul_pd(n, low), _mm512_set1_pd(kAboveLow));
    words = lo;
    return bad | _mm512_cmp_epi64_mask(lo, hi, _MM_CMPINT_NE);
}

// Redoes, exactly, the lanes of `redo` among the eight columns from i.
CORVANE_AVX512_INLINE void RedoRotated(std::uint32_t* row, std::int32_t i, unsigned redo, const BandGeometry& g,
                                       const fast::RotatedRowPlan& p) {
    if (__builtin_expect(redo != 0, 0)) {
        for (int lane = 0; lane < 8; ++lane)
            if (redo & (1u << lane)) row[i + lane] = fast::RotatedPixelExtended(i + lane, g, p);
    }
}

// Redoes, exactly, the pixels of columns 0 .. end - 1 (a multiple of 8) that
// the table's window does not decide.
template <bool kCheck>
CORVANE_AVX512 void FixRotatedRowByFactors(std::uint32_t* row, std::int32_t end, const BandGeometry& g,
                                           const fast::RotatedRowPlan& p) {
    __m512d fi = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
    for (std::int32_t i = 0; i < end; i += 8) {
        __m512i words;
        RedoRotated(row, i, WordsByWindow<kCheck>(p, fi, words), g, p);
        fi = _mm512_add_pd(fi, _mm512_set1_pd(8.0));
    }
}

// A rotated row whose plan has the band's table: the window's entries instead
// of a division, sixteen pixels a step. Whether any pixel needs the exact rule
// is gathered over the whole row and looked at once, at its end.
template <bool kCheck>
CORVANE_AVX512 void RotatedRowByFactors(std::uint32_t* row, const BandGeometry& g, const fast::RotatedRowPlan& p) {
    const __m512d eight = _mm512_set1_pd(8.0);
    // The even 32-bit halves of two vectors of 64-bit lanes, in order.
    const __m512i lowHalves = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    __m512d fi = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
    __mmask8 redo = 0;
    std::int32_t i = 0;
    for (; i + 16 <= g.columns; i += 16) {
        __m512i w0, w1;
        redo |= WordsByWindow<kCheck>(p, fi, w0);
        fi = _mm512_add_pd(fi, eight);
        redo |= WordsByWindow<kCheck>(p, fi, w1);
        fi = _mm512_add_pd(fi, eight);
        _mm512_storeu_si512(row + i, _mm512_permutex2var_epi32(w0, lowHalves, w1));
    }
    if (__builtin_expect(redo != 0, 0)) FixRotatedRowByFactors<kCheck>(row, i, g, p);
    for (; i < g.columns; ++i) row[i] = fast::RotatedPixel(i, g, p);
}

template <bool kCheck>
CORVANE_AVX512 void RotatedRow(std::uint32_t* row, const BandGeometry& g, const fast::RotatedRowPlan& p) {
    const __m512d k = _mm512_set1_pd(p.k);
    const __m512d eight = _mm512_set1_pd(8.0);
    __m512d fi = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
    std::int32_t i = 0;
    for (; i + 8 <= g.columns; i += 8) {
        __m512d u, v;
        __mmask8 badXY, badQ;
        RotatedOffsets<kCheck>(p, fi, u, v, badXY);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), Words(k, u, v, badQ));
        RedoRotated(row, i, badXY | badQ, g, p);
        fi = _mm512_add_pd(fi, eight);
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
    if (p.low != nullptr) {
        if (p.check) RotatedRowByFactors<true>(row, g, p);
        else RotatedRowByFactors<false>(row, g, p);
    } else {
        if (p.check) RotatedRow<true>(row, g, p);
        else RotatedRow<false>(row, g, p);
    }
}

}  // namespace corvane::kernels

#endif  // CORVANE_X86_KERNELS
