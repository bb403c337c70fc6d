// The x87 80-bit steps of the pixel rule done exactly with integers, for processors whose long double is another format.
// Pure integer arithmetic on 128-bit integers; no floating-point state, no platform code.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SIZEOF_INT128__)
#define CORVANE_EXTENDED_SOFTWARE 1
#else
#define CORVANE_EXTENDED_SOFTWARE 0
#endif

#if CORVANE_EXTENDED_SOFTWARE
namespace corvane::soft {

using U128 = unsigned __int128;

// (-1)^negative x significand x 2^exponent, with the 64-bit significand of the
// x87 format: bit 63 set, or the whole significand 0 for zero.
struct Extended80 {
    std::uint64_t significand;
    std::int32_t exponent;
    bool negative;
};

inline int BitLength(U128 x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    const auto low = static_cast<std::uint64_t>(x);
    if (high != 0) return 128 - __builtin_clzll(high);
    return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// Rounds (-1)^negative x (magnitude + f) x 2^exponent to 64 significant bits,
// to nearest with ties to even, as the x87 unit does at 64-bit precision.
// `inexact` says that 0 < f < 1 (bits below the magnitude's lowest were lost);
// the magnitude then has 65 bits or more, so that the rounding bit is one of
// its own (the callers divide 128 bits by 32: at least 96 are left).
inline Extended80 Round64(bool negative, U128 magnitude, std::int32_t exponent, bool inexact) {
    if (magnitude == 0) return {0, 0, negative};
    int length = BitLength(magnitude);
    if (inexact && length < 65) std::abort();  // whether f is above a half was lost: no rounding can be right
    if (inexact && length < 66) {
        // Room for a rounding bit and a bit standing for the lost ones.
        const int up = 66 - length;
        magnitude = (magnitude << up) | 1;
        exponent -= up;
        length = 66;
        inexact = false;
    }
    if (length <= 64) {
        const int up = 64 - length;
        return {static_cast<std::uint64_t>(magnitude) << up, exponent - up, negative};
    }
    const int shift = length - 64;
    auto kept = static_cast<std::uint64_t>(magnitude >> shift);
    const U128 rest = magnitude & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    exponent += shift;
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) {
        if (++kept == 0) {
            kept = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    return {kept, exponent, negative};
}

// An x87 value from its bit fields: 64-bit significand (integer bit explicit), sign and 15-bit biased exponent.
inline Extended80 FromX87Fields(std::uint64_t significand, std::uint16_t signAndExponent) {
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int biased = signAndExponent & 0x7FFF;
    return Round64(negative, significand, (biased == 0 ? 1 : biased) - 16383 - 63, false);
}

// A binary128 value from its bits (1 sign, 15 exponent, 112 fraction bits),
// rounded to 64 bits: exact for every value the rule puts in.
inline Extended80 FromBinary128Bits(U128 bits) {
    const bool negative = (bits >> 127) != 0;
    const int biased = static_cast<int>(bits >> 112) & 0x7FFF;
    U128 significand = bits & ((U128{1} << 112) - 1);
    if (biased != 0) significand |= U128{1} << 112;
    return Round64(negative, significand, (biased == 0 ? 1 : biased) - 16383 - 112, false);
}

// A binary64 value from its bits: exact, double has fewer significant bits.
inline Extended80 FromBinary64Bits(std::uint64_t bits) {
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>(bits >> 52) & 0x7FF;
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) significand |= std::uint64_t{1} << 52;
    return Round64(negative, significand, (biased == 0 ? 1 : biased) - 1023 - 52, false);
}

// A float's exact value as a signed 24-bit integer times a power of two.
struct ScaledInteger {
    std::int64_t value;
    std::int32_t exponent;
};

inline ScaledInteger FromFloat(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const int biased = static_cast<int>(bits >> 23) & 0xFF;
    std::int64_t significand = bits & 0x7FFFFF;
    if (biased != 0) significand |= 0x800000;
    return {(bits >> 31) != 0 ? -significand : significand, (biased == 0 ? 1 : biased) - 127 - 23};
}

// A long double of this build, whatever its format (x87, binary128 or double).
inline Extended80 FromLongDouble(long double x) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof bytes);
#if LDBL_MANT_DIG == 64
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&signAndExponent, bytes + 8, sizeof signAndExponent);
    return FromX87Fields(significand, signAndExponent);
#elif LDBL_MANT_DIG == 113
    U128 bits;
    std::memcpy(&bits, bytes, sizeof bits);
    return FromBinary128Bits(bits);
#elif LDBL_MANT_DIG == 53
    std::uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    return FromBinary64Bits(bits);
#else
#error "unknown long double format"
#endif
}

// RN64(a x n): the product of an extended value and a 32-bit integer.
inline Extended80 Multiply(Extended80 a, std::int32_t n) {
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) : static_cast<std::uint64_t>(n);
    return Round64(a.negative != (n < 0), static_cast<U128>(a.significand) * magnitude, a.exponent, false);
}

// RN64(a / d) for d > 0: 128 bits of quotient (at least 96 significant) and the remainder's sign decide.
inline Extended80 Divide(Extended80 a, std::uint32_t d) {
    const U128 numerator = static_cast<U128>(a.significand) << 64;
    return Round64(a.negative, numerator / d, a.exponent - 64, numerator % d != 0);
}

// RN64(x + y) of two exact signed values x = xv 2^xe and y = yv 2^ye with |xv|, |yv| < 2^63.
inline Extended80 Add(ScaledInteger x, ScaledInteger y) {
    if (x.value == 0 && y.value == 0) return {0, 0, false};
    if (x.value == 0) return Round64(y.value < 0, static_cast<U128>(y.value < 0 ? -y.value : y.value), y.exponent, false);
    if (y.value == 0) return Round64(x.value < 0, static_cast<U128>(x.value < 0 ? -x.value : x.value), x.exponent, false);
    struct Term {
        bool negative;
        U128 magnitude;  // top bit at bit 126
        std::int32_t exponent;
    };
    const auto place = [](ScaledInteger s) {
        const U128 magnitude = static_cast<U128>(s.value < 0 ? -s.value : s.value);
        const int up = 127 - BitLength(magnitude);
        return Term{s.value < 0, magnitude << up, s.exponent - up};
    };
    Term big = place(x), small = place(y);
    if (small.exponent > big.exponent || (small.exponent == big.exponent && small.magnitude > big.magnitude)) {
        const Term t = big;
        big = small;
        small = t;
    }
    // Shifted down, the smaller term's lost bits (only when it lies more than 62
    // bits below the larger, so the sum keeps over 125 bits) stand as a set last bit.
    const std::int64_t gap = static_cast<std::int64_t>(big.exponent) - small.exponent;
    U128 aligned;
    if (gap >= 127) {
        aligned = 1;
    } else {
        aligned = small.magnitude >> gap;
        if (gap > 0 && (small.magnitude & ((U128{1} << gap) - 1)) != 0) aligned |= 1;
    }
    const U128 magnitude = big.negative == small.negative ? big.magnitude + aligned : big.magnitude - aligned;
    // An exact zero is +0 when rounding to nearest.
    if (magnitude == 0) return {0, 0, false};
    return Round64(big.negative, magnitude, big.exponent, false);
}

// RN64(i x c + t) for a 32-bit integer i and floats c and t: i x c is exact in
// the x87 format (at most 55 bits), so the sum is the only rounding.
inline Extended80 ScaledSum(std::int32_t i, float c, float t) {
    const ScaledInteger product = FromFloat(c);
    return Add({product.value * i, product.exponent}, FromFloat(t));
}

// Truncation toward zero to a 64-bit integer as the x87 unit stores it: out of
// range (|x| >= 2^63, except -2^63 itself) gives the integer indefinite, 0x8000000000000000.
inline std::int64_t TruncateToInt64(Extended80 x) {
    constexpr std::uint64_t kIndefinite = std::uint64_t{1} << 63;
    if (x.significand == 0 || x.exponent <= -64) return 0;
    if (x.exponent >= 0) return static_cast<std::int64_t>(kIndefinite);
    const std::uint64_t magnitude = x.significand >> -x.exponent;
    return x.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// The low 32 bits of truncate(RN64(RN64(k x n) / d)), d > 0.
inline std::uint32_t QuotientLow32(Extended80 k, std::int32_t n, std::uint32_t d) {
    return static_cast<std::uint32_t>(TruncateToInt64(Divide(Multiply(k, n), d)));
}

// The low 32 bits of truncate(RN64(i x c + t)).
inline std::uint32_t ScaledSumLow32(std::int32_t i, float c, float t) {
    return static_cast<std::uint32_t>(TruncateToInt64(ScaledSum(i, c, t)));
}

}  // namespace corvane::soft
#endif
