// The AVX2 row fillers: four pixels per vector in double, pixels that double cannot decide redone exactly.
// Pure arithmetic with x86 intrinsics; no platform code. Built for every x86 target, run only where the processor has AVX2 and FMA.
#include "FieldKernelEntries.h"

#if CORVANE_X86_KERNELS

#include <immintrin.h>

#include "FieldRowPlan.h"

// Per-function targets keep AVX out of everything else this file compiles
// (inline functions from headers included), so the file is safe on any x86.
#define CORVANE_AVX2 __attribute__((target("avx2,fma")))
#define CORVANE_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace corvane::kernels {
namespace {

CORVANE_AVX2_INLINE __m256d Abs(__m256d x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }

CORVANE_AVX2_INLINE __m256d Trunc(__m256d x) { return _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }

// Lanes where x (with xt = trunc(x)) is too close to an integer to trust xt.
CORVANE_AVX2_INLINE __m256d NearInteger(__m256d x, __m256d xt) {
    const __m256d f = Abs(_mm256_sub_pd(x, xt));
    const __m256d tol = _mm256_mul_pd(Abs(x), _mm256_set1_pd(fast::kTolerance));
    const __m256d low = _mm256_cmp_pd(f, tol, _CMP_LT_OQ);
    const __m256d high = _mm256_cmp_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), f), tol, _CMP_LT_OQ);
    return _mm256_or_pd(low, high);
}

// The same for a quotient q >= 0 with t = trunc(q).
CORVANE_AVX2_INLINE __m256d NearIntegerQuotient(__m256d q, __m256d t) {
    const __m256d f = _mm256_sub_pd(q, t);
    const __m256d tol = _mm256_mul_pd(q, _mm256_set1_pd(fast::kTolerance));
    const __m256d low = _mm256_cmp_pd(f, tol, _CMP_LT_OQ);
    const __m256d high = _mm256_cmp_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), f), tol, _CMP_LT_OQ);
    return _mm256_or_pd(low, high);
}

// Words for exact offsets u, v (n < 2^31): the low 32 bits of each 64-bit lane.
// `bad` gets the lanes double cannot decide.
//
// Lanes with d = 0 need word 0 and get it from the division itself: K*n/0 is
// +inf and 0/0 (u = v = 0, or K = 0) the x86 default NaN 0xFFF8000000000000.
// Both pass through trunc and the 2^52 addition unchanged, both have zero low
// 32 bits, and neither is flagged (inf - inf is NaN, and NaN compares false).
// The program's threads run with these exceptions masked (platform::InitThreadFpu).
CORVANE_AVX2_INLINE __m256i Words(__m256d k, __m256d u, __m256d v, __m256d& bad) {
    const __m256d n = _mm256_add_pd(_mm256_mul_pd(u, u), _mm256_mul_pd(v, v));
    const __m256d d = Abs(_mm256_add_pd(u, v));
    const __m256d q = _mm256_div_pd(_mm256_mul_pd(k, n), d);
    const __m256d t = Trunc(q);
    bad = NearIntegerQuotient(q, t);
    const __m256d shifted = _mm256_add_pd(t, _mm256_set1_pd(fast::kMantissaShift));
    return _mm256_castpd_si256(shifted);
}

// floor(n * f) of a flat row's low or high factors, the products rounded to
// nearest (see FieldRowPlan.h), and that plus 2^52, whose low 32 bits are the word.
CORVANE_AVX2_INLINE __m256d FloorOfProduct(__m256d n, const double* f) {
    return _mm256_round_pd(_mm256_mul_pd(n, _mm256_loadu_pd(f)), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// Eight 32-bit words from the low halves of two vectors of four 64-bit lanes, in order.
CORVANE_AVX2_INLINE __m256i Pack(__m256i lo, __m256i hi) {
    const __m256 both = _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(both), _MM_SHUFFLE(3, 1, 2, 0));
}

CORVANE_AVX2_INLINE int Mask(__m256d lo, __m256d hi) { return _mm256_movemask_pd(lo) | (_mm256_movemask_pd(hi) << 4); }

// Offsets of a rotated row from four coordinates x, y; `bad` gets lanes whose
// coordinates may truncate differently (only when the plan asks for the check).
template <bool kCheck>
CORVANE_AVX2_INLINE void RotatedOffsets(const fast::RotatedRowPlan& p, __m256d x, __m256d y, __m256d& u, __m256d& v,
                                        __m256d& bad) {
    const __m256d xt = Trunc(x);
    const __m256d yt = Trunc(y);
    if (kCheck) {
        bad = _mm256_or_pd(NearInteger(x, xt), NearInteger(y, yt));
    } else {
        bad = _mm256_setzero_pd();
    }
    u = _mm256_sub_pd(xt, _mm256_set1_pd(p.hw));
    v = _mm256_sub_pd(yt, _mm256_set1_pd(p.hh));
}

// A flat row whose plan has its factors: two multiplications instead of a
// division per pixel. Lanes whose low and high values truncate differently are
// redone exactly; they are rare, so the test is gathered over sixteen pixels.
CORVANE_AVX2 void FlatRowByFactors(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const fast::FlatRowPlan& p) {
    const __m256d vv = _mm256_set1_pd(p.vv);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d shift = _mm256_set1_pd(fast::kMantissaShift);
    __m256d u = _mm256_add_pd(_mm256_set1_pd(-static_cast<double>(g.hw)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    const std::int32_t columns = g.columns;
    std::int32_t i = 0;
    for (; i + 16 <= columns; i += 16) {
        __m256d differ = _mm256_setzero_pd();
        __m256i words[4];
        for (int part = 0; part < 4; ++part) {
            const __m256d n = _mm256_fmadd_pd(u, u, vv);  // exact: an integer below 2^31
            u = _mm256_add_pd(u, four);
            const __m256d lo = FloorOfProduct(n, p.low + i + 4 * part);
            const __m256d hi = FloorOfProduct(n, p.high + i + 4 * part);
            differ = _mm256_or_pd(differ, _mm256_cmp_pd(lo, hi, _CMP_NEQ_OQ));
            words[part] = _mm256_castpd_si256(_mm256_add_pd(lo, shift));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), Pack(words[0], words[1]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i + 8), Pack(words[2], words[3]));
        if (__builtin_expect(_mm256_movemask_pd(differ) != 0, 0)) {
            for (std::int32_t j = i; j < i + 16; ++j) row[j] = fast::FlatPixel(j, r, g, p);
        }
    }
    for (; i < columns; ++i) row[i] = fast::FlatPixel(i, r, g, p);
}

// Words for a rotated row's exact offsets u, v (n < 2^31), the low 32 bits of
// each 64-bit lane, from n/d times the frame's factor's lower and upper bounds
// (see FieldRowPlan.h, "Bracketing"); `bad` gets the lanes whose bounds
// truncate differently. With 0 <= lo <= hi, floor(lo) = floor(hi) exactly
// when floor(hi) <= lo, so one floor decides. Lanes with d = 0 get +inf or
// the default NaN, as in Words, and pass (both compare false).
CORVANE_AVX2_INLINE __m256i BracketedWords(__m256d kLow, __m256d kHigh, __m256d u, __m256d v, __m256d& bad) {
    const __m256d n = _mm256_fmadd_pd(u, u, _mm256_mul_pd(v, v));  // exact: an integer below 2^31
    const __m256d d = Abs(_mm256_add_pd(u, v));
    const __m256d q = _mm256_div_pd(n, d);
    const __m256d lo = _mm256_mul_pd(q, kLow);
    const __m256d word = _mm256_round_pd(_mm256_mul_pd(q, kHigh), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    bad = _mm256_or_pd(bad, _mm256_cmp_pd(word, lo, _CMP_GT_OQ));
    return _mm256_castpd_si256(_mm256_add_pd(word, _mm256_set1_pd(fast::kMantissaShift)));
}

// The coordinates of a rotated row, four columns a vector, from column 0 on.
// With the check, each vector's are computed from its columns (x rounded
// once, as the rule's extended x is); without it every coordinate of the row
// is exact in double (see FieldRowPlan.h), and so is each sum of the previous
// one and a step.
template <bool kCheck>
struct RotatedCoordinates {
    CORVANE_AVX2_INLINE explicit RotatedCoordinates(const fast::RotatedRowPlan& p)
        : ca(_mm256_set1_pd(p.ca)),
          sa(_mm256_set1_pd(p.sa)),
          a(_mm256_set1_pd(p.a)),
          b(_mm256_set1_pd(p.b)),
          stepX(_mm256_set1_pd(4.0 * p.ca)),
          stepY(_mm256_set1_pd(4.0 * p.sa)),
          fi(_mm256_setr_pd(0.0, 1.0, 2.0, 3.0)) {
        Compute();
    }
    CORVANE_AVX2_INLINE void Next() {
        if (kCheck) {
            fi = _mm256_add_pd(fi, _mm256_set1_pd(4.0));
            Compute();
        } else {
            x = _mm256_add_pd(x, stepX);
            y = _mm256_add_pd(y, stepY);
        }
    }
    // fi * ca is exact, so the fused form rounds x once, as the separate product and difference do.
    CORVANE_AVX2_INLINE void Compute() {
        x = _mm256_fmsub_pd(fi, ca, a);
        y = _mm256_fmadd_pd(fi, sa, b);
    }
    __m256d ca, sa, a, b, stepX, stepY, fi, x, y;
};

// The words of the next four columns of a rotated row; `bad` gets the lanes double cannot decide.
template <bool kCheck>
CORVANE_AVX2_INLINE __m256i RotatedWords(const fast::RotatedRowPlan& p, RotatedCoordinates<kCheck>& c, __m256d kLow,
                                         __m256d kHigh, __m256d& bad) {
    __m256d u, v;
    RotatedOffsets<kCheck>(p, c.x, c.y, u, v, bad);
    c.Next();
    return BracketedWords(kLow, kHigh, u, v, bad);
}

// A rotated row: the words of eight columns a step; the pixels double does
// not decide are redone exactly.
template <bool kCheck>
CORVANE_AVX2 void RotatedRow(std::uint32_t* row, const BandGeometry& g, const fast::RotatedRowPlan& p) {
    const __m256d kLow = _mm256_set1_pd(fast::QuotientFactorBelow(p.k));
    const __m256d kHigh = _mm256_set1_pd(fast::QuotientFactorAbove(p.k));
    RotatedCoordinates<kCheck> c(p);
    std::int32_t i = 0;
    for (; i + 8 <= g.columns; i += 8) {
        __m256d bad0, bad1;
        const __m256i w0 = RotatedWords(p, c, kLow, kHigh, bad0);
        const __m256i w1 = RotatedWords(p, c, kLow, kHigh, bad1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), Pack(w0, w1));
        const int redo = Mask(bad0, bad1);
        if (__builtin_expect(redo != 0, 0)) {
            for (int lane = 0; lane < 8; ++lane)
                if (redo & (1 << lane)) row[i + lane] = fast::RotatedPixelExtended(i + lane, g, p);
        }
    }
    for (; i < g.columns; ++i) row[i] = fast::RotatedPixel(i, g, p);
}

}  // namespace

CORVANE_AVX2 void FillRowFlatAvx2(std::uint32_t* row, std::int32_t r, const BandGeometry& g,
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
    const __m256d k = _mm256_set1_pd(p.k);
    const __m256d v = _mm256_set1_pd(p.v);
    const __m256d four = _mm256_set1_pd(4.0);
    __m256d u = _mm256_add_pd(_mm256_set1_pd(-static_cast<double>(g.hw)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    std::int32_t i = 0;
    for (; i + 8 <= g.columns; i += 8) {
        __m256d bad0, bad1;
        const __m256i w0 = Words(k, u, v, bad0);
        u = _mm256_add_pd(u, four);
        const __m256i w1 = Words(k, u, v, bad1);
        u = _mm256_add_pd(u, four);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), Pack(w0, w1));
        const int redo = Mask(bad0, bad1);
        if (__builtin_expect(redo != 0, 0)) {
            for (int lane = 0; lane < 8; ++lane)
                if (redo & (1 << lane)) row[i + lane] = PixelWord(i + lane - g.hw, p.v32, g.k);
        }
    }
    for (; i < g.columns; ++i) row[i] = fast::FlatPixel(i, r, g, p);
}

CORVANE_AVX2 void FillRowRotatedAvx2(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                                     const FactorTable* factors) {
    fast::RotatedRowPlan p;
    if (!fast::PlanRotatedRow(r, g, rot, factors, p)) {
        FillRowRotatedReference(row, r, g, rot);
        return;
    }
    if (p.check) {
        RotatedRow<true>(row, g, p);
    } else {
        RotatedRow<false>(row, g, p);
    }
}

}  // namespace corvane::kernels

#endif  // CORVANE_X86_KERNELS
