// The software form of the rule's 80-bit steps against the x87 unit: random and constructed near-integer quotients
// and coordinate sums, tiny operands, zero, negative values and overflow. Engine headers and GoogleTest only.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>

#include "ExtendedSoftware.h"
#include "FieldPattern.h"
#include "platform/Fpu.h"

namespace {

using corvane::PhaseFactor;

// The words of the rule where the IEEE 128-bit format (aarch64's long double)
// rounds otherwise than the x87 format, found and checked on x86 by the tests below.
struct QuotientCase {
    std::int16_t phase;
    std::int32_t n;
    std::uint32_t d;
    std::uint32_t x87;   // the word at 64-bit precision
    std::uint32_t ieee;  // the word in the 128-bit format
};
struct SumCase {
    std::int32_t i;
    float c, t;
    std::uint32_t x87, ieee;
};

#include "extended_software_cases.inc"

TEST(ExtendedSoftware, KnownWordsWhereTheFormatsDisagree) {
    // The engine's own quotient and coordinate steps give the x87 word on every build.
    for (const QuotientCase& c : kQuotientCases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " n " << c.n << " d " << c.d);
        ASSERT_NE(c.x87, c.ieee);
        EXPECT_EQ(corvane::QuotientLow32(PhaseFactor(c.phase), c.n, c.d), c.x87);
    }
    for (const SumCase& c : kSumCases) {
        SCOPED_TRACE(testing::Message() << "i " << c.i << " c " << c.c << " t " << c.t);
        ASSERT_NE(c.x87, c.ieee);
        EXPECT_EQ(corvane::ScaledSumLow32(c.i, c.c, c.t), c.x87);
    }
#if LDBL_MANT_DIG == 113
    // Here long double is the 128-bit format: left to itself it gives the other words.
    for (const QuotientCase& c : kQuotientCases) {
        const long double q = PhaseFactor(c.phase) * static_cast<long double>(c.n) / static_cast<long double>(c.d);
        EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::int64_t>(q)), c.ieee);
    }
    for (const SumCase& c : kSumCases) {
        const long double x = static_cast<long double>(c.i) * c.c + static_cast<long double>(c.t);
        EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::int64_t>(x)), c.ieee);
    }
#endif
}

#if CORVANE_EXTENDED_SOFTWARE
namespace soft = corvane::soft;

TEST(ExtendedSoftware, TruncationAtTheEdgesOfTheIntegerRange) {
    constexpr std::int64_t kIndefinite = INT64_MIN;
    struct Case {
        std::uint64_t significand;
        std::int32_t exponent;
        bool negative;
        std::int64_t expected;
    } cases[] = {
        {0, 0, false, 0},
        {0, 0, true, 0},
        {1ull << 63, -63, false, 1},
        {1ull << 63, -63, true, -1},
        {1ull << 63, -64, false, 0},                     // 0.5
        {~0ull, -64, true, 0},                           // just above -1
        {~0ull, -1, false, INT64_MAX},                   // 2^63 - 1
        {~0ull, -1, true, -INT64_MAX},
        {1ull << 63, 0, true, INT64_MIN},                // -2^63 is in range
        {1ull << 63, 0, false, kIndefinite},             // 2^63 is not
        {(1ull << 63) | 1, 0, true, kIndefinite},        // -2^63 - 1
        {1ull << 63, 1000, false, kIndefinite},
        {1ull << 63, -16445, false, 0},                  // the smallest x87 values
        {0xC000000000000000ull, -62, true, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(soft::TruncateToInt64({c.significand, c.exponent, c.negative}), c.expected)
            << std::hex << c.significand << " 2^" << std::dec << c.exponent << (c.negative ? " negative" : "");
    }
    // Through the rule: a factor large enough to overflow the quotient.
    EXPECT_EQ(soft::QuotientLow32({1ull << 63, -23, false}, INT32_MAX, 1), 0u);  // 2^40 x (2^31 - 1)
    EXPECT_EQ(soft::QuotientLow32({1ull << 63, -23, false}, INT32_MIN, 1), 0u);
    EXPECT_EQ(soft::QuotientLow32({1ull << 63, -31, false}, INT32_MIN, 1), 0u);  // -2^63 itself: low word 0
}

TEST(ExtendedSoftware, RoundingToSixtyFourBitsTiesToEven) {
    struct Case {
        unsigned __int128 magnitude;
        bool inexact;
        std::uint64_t significand;
        std::int32_t exponent;
    } cases[] = {
        {(static_cast<unsigned __int128>(1) << 64) | 1, false, 1ull << 63, 1},               // 2^64 + 1: tie, to even
        {(static_cast<unsigned __int128>(1) << 64) | 3, false, (1ull << 63) | 2, 1},         // 2^64 + 3: tie, up to even
        {(static_cast<unsigned __int128>(1) << 64) | 1, true, (1ull << 63) | 1, 1},          // above the tie
        {(static_cast<unsigned __int128>(~0ull) << 1) | 1, false, 1ull << 63, 2},            // carries into a new bit
        {static_cast<unsigned __int128>(~0ull) << 1, true, ~0ull, 1},                        // below the tie by the lost bits
        {5, false, 5ull << 61, -61},
    };
    for (const Case& c : cases) {
        const soft::Extended80 x = soft::Round64(false, c.magnitude, 0, c.inexact);
        EXPECT_EQ(x.significand, c.significand) << static_cast<std::uint64_t>(c.magnitude);
        EXPECT_EQ(x.exponent, c.exponent) << static_cast<std::uint64_t>(c.magnitude);
    }
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// Bits lost below a magnitude of 64 bits or fewer: whether they came to more
// than a half is not known, so no rounding can be right and the call stops
// the program instead of rounding down.
TEST(ExtendedSoftwareDeathTest, LostBitsBelowSixtyFourAreRefused) {
    EXPECT_DEATH(soft::Round64(false, ~0ull, 0, true), "");
    EXPECT_DEATH(soft::Round64(true, 5, 0, true), "");
}
#endif
#endif

#if CORVANE_EXTENDED_SOFTWARE && LDBL_MANT_DIG == 64
// Under an emulator the random runs are cut to a twentieth: the same cases, fewer of them.
int Scaled(int count) { return std::getenv("CORVANE_EMULATOR") != nullptr ? count / 20 : count; }

// The x87 unit's own truncation (fisttp chops whatever the rounding control), whatever the value: out of range gives
// the integer indefinite. One instruction, so the arithmetic before it keeps rounding to nearest.
std::int64_t X87Truncate(long double x) {
    std::int64_t out;
    __asm__ __volatile__("fisttpll %0" : "=m"(out) : "t"(x) : "st");
    return out;
}

std::uint32_t X87Quotient(long double k, std::int32_t n, std::uint32_t d) {
    return static_cast<std::uint32_t>(X87Truncate(k * static_cast<long double>(n) / static_cast<long double>(d)));
}

std::uint32_t X87Sum(std::int32_t i, float c, float t) {
    return static_cast<std::uint32_t>(X87Truncate(static_cast<long double>(i) * c + static_cast<long double>(t)));
}

#if defined(__SIZEOF_FLOAT128__)
#define CORVANE_IEEE128_REFERENCE 1
std::uint32_t Ieee128Quotient(long double k, std::int32_t n, std::uint32_t d) {
    const __float128 q = static_cast<__float128>(k) * static_cast<__float128>(n) / static_cast<__float128>(d);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(q));
}
std::uint32_t Ieee128Sum(std::int32_t i, float c, float t) {
    const __float128 x = static_cast<__float128>(i) * static_cast<__float128>(c) + static_cast<__float128>(t);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(x));
}
#else
#define CORVANE_IEEE128_REFERENCE 0
#endif

// x with a x = 1 modulo m, for a and m without common factor.
std::int64_t Inverse(std::int64_t a, std::int64_t m) {
    std::int64_t r0 = m, r1 = a, t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int64_t q = r0 / r1;
        std::int64_t next = r0 - q * r1;
        r0 = r1, r1 = next;
        next = t0 - q * t1;
        t0 = t1, t1 = next;
    }
    return t0 < 0 ? t0 + m : t0;
}

class AgainstX87 : public testing::Test {
protected:
    void SetUp() override { platform::InitThreadFpu(); }

    std::mt19937_64 random{20241216};

    // Checks the software quotient against the x87 one; counts the cases where the 128-bit format differs.
    void Quotient(std::int16_t phase, std::int32_t n, std::uint32_t d) {
        const long double k = PhaseFactor(phase);
        const std::uint32_t x87 = X87Quotient(k, n, d);
        ASSERT_EQ(soft::QuotientLow32(soft::FromLongDouble(k), n, d), x87) << "phase " << phase << " n " << n << " d " << d;
#if CORVANE_IEEE128_REFERENCE
        if (Ieee128Quotient(k, n, d) != x87) ++ieeeDiffers;
#endif
    }

    void Sum(std::int32_t i, float c, float t) {
        const std::uint32_t x87 = X87Sum(i, c, t);
        ASSERT_EQ(soft::ScaledSumLow32(i, c, t), x87) << "i " << i << " c " << std::hexfloat << c << " t " << t;
#if CORVANE_IEEE128_REFERENCE
        if (Ieee128Sum(i, c, t) != x87) ++ieeeDiffers;
#endif
    }

    void ExpectTheFormatsDisagreeSomewhere() {
#if CORVANE_IEEE128_REFERENCE
        EXPECT_GT(ieeeDiffers, 0) << "no case where the 128-bit format gives another word";
#endif
    }

    std::int16_t Phase() { return static_cast<std::int16_t>(random()); }
    std::int32_t Int32() { return static_cast<std::int32_t>(random()); }
    float Unit() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random); }

    int ieeeDiffers = 0;
};

TEST_F(AgainstX87, RandomQuotients) {
    for (int j = 0; j < Scaled(1000000); ++j) {
        // Any wrapped n; d over the whole range, and over the sums of images up to 16384 wide.
        const std::uint32_t d = j % 2 ? static_cast<std::uint32_t>(random() % 0x80000000u) + 1
                                      : static_cast<std::uint32_t>(random() % 32768) + 1;
        Quotient(Phase(), Int32(), d);
        if (HasFatalFailure()) return;
    }
}

// K n / d within a few 2^-s d^-1 of an integer, where K = c 2^-s with c odd:
// n = r / c modulo d 2^s (for small r), plus multiples of it.
TEST_F(AgainstX87, QuotientsNextToAnInteger) {
    int made = 0;
    while (made < Scaled(1000000)) {
        const std::int16_t phase = Phase();
        if (phase == 0) continue;
        const std::int64_t magnitude = phase < 0 ? -static_cast<std::int64_t>(phase) : phase;
        std::uint64_t c = static_cast<std::uint64_t>(magnitude) * 13421773u;
        int s = 27;
        while (c % 2 == 0) c /= 2, --s;
        // s >= 12 (|phase| <= 2^15), so d 2^s < 2^31 leaves d at least 15 values.
        const std::uint32_t d = static_cast<std::uint32_t>(random() % ((1u << (31 - s)) - 1)) + 1;
        const std::int64_t modulus = static_cast<std::int64_t>(d) << s;
        if (std::gcd(static_cast<std::int64_t>(c % modulus), modulus) != 1) continue;
        const std::int64_t inverse = Inverse(static_cast<std::int64_t>(c % modulus), modulus);
        const std::int64_t r = static_cast<std::int64_t>(random() % 7) - 3;
        std::int64_t n = static_cast<std::int64_t>((static_cast<unsigned __int128>((r % modulus + modulus) % modulus) * inverse) % modulus);
        const std::int64_t room = ((std::int64_t{1} << 31) - 1 - n) / modulus;
        n += modulus * static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(room + 1));
        Quotient(phase, static_cast<std::int32_t>(random() % 2 ? n : -n), d);
        if (HasFatalFailure()) return;
        ++made;
    }
    ExpectTheFormatsDisagreeSomewhere();
}

TEST_F(AgainstX87, RandomCoordinateSums) {
    for (int j = 0; j < Scaled(1000000); ++j) {
        // Columns and rows of images up to 2^24 wide, rotations, and row terms up to 2^31.
        const std::int32_t i = static_cast<std::int32_t>(random() % (1u << 24));
        const float t = std::ldexp(Unit(), static_cast<int>(random() % 32));
        Sum(j % 2 ? i : Int32(), Unit(), t);
        if (HasFatalFailure()) return;
    }
}

// i c + t next to an integer m: t the float nearest m - i c, with c of any size down to the subnormals.
TEST_F(AgainstX87, CoordinateSumsNextToAnInteger) {
    for (int j = 0; j < Scaled(1000000); ++j) {
        const std::int32_t i = static_cast<std::int32_t>(random() % (1u << 24)) - (j % 3 == 0 ? (1 << 23) : 0);
        const float c = std::ldexp(Unit(), -static_cast<int>(random() % (j % 4 == 0 ? 150 : 40)));
        const long double m = std::ldexp(static_cast<long double>(Unit()), static_cast<int>(random() % 32));
        const float t = static_cast<float>(std::trunc(m) - static_cast<long double>(i) * c);
        Sum(i, c, t);
        if (HasFatalFailure()) return;
    }
    ExpectTheFormatsDisagreeSomewhere();
}

TEST_F(AgainstX87, TinyOperandsZeroAndSigns) {
    const float tiny[] = {0.0f, -0.0f, FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MIN, -FLT_MIN, 0x1p-100f, 1.0f, -1.0f,
                          0x1.fffffep-1f, 0x1p31f, -0x1p31f, 0x1.fffffep30f, 2147483520.0f};
    const std::int32_t indices[] = {0, 1, -1, 2, 3, 46340, 16777215, 16777216, INT32_MAX, INT32_MIN};
    for (const float c : tiny)
        for (const float t : tiny)
            for (const std::int32_t i : indices) Sum(i, c, t);
    const std::int16_t phases[] = {0, 1, -1, 2, 88, 1024, 32767, -32768};
    const std::int32_t ns[] = {0, 1, -1, 2, -2, 3, 7, 1 << 30, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    const std::uint32_t ds[] = {1, 2, 3, 7, 10, 16382, 16383, 1u << 17, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (const std::int16_t phase : phases)
        for (const std::int32_t n : ns)
            for (const std::uint32_t d : ds) Quotient(phase, n, d);
}

TEST_F(AgainstX87, ConversionFromLongDoubleAndTruncationMatchTheUnit) {
    const long double values[] = {0.0L, -0.0L, 0.5L, -0.5L, 1.0L, -1.0L, 0x1p63L, -0x1p63L, -0x1p63L - 1.0L,
                                  0x1p63L - 1.0L, 0x1p64L, -0x1p64L, 1e30L, -1e30L, 0x1p-16400L, 3276.800048828125L,
                                  -4294967296.75L, 2147483648.0L, 0x1.fffffffffffffffep62L};
    for (const long double v : values) {
        EXPECT_EQ(soft::TruncateToInt64(soft::FromLongDouble(v)), X87Truncate(v)) << static_cast<double>(v);
    }
}
#else
TEST(ExtendedSoftware, AgainstX87) {
#if LDBL_MANT_DIG == 64
    GTEST_SKIP() << "this build has no 128-bit integers; its long double is the x87 format, so the software form is not used";
#else
    GTEST_SKIP() << "no x87 unit here to compare with: the known words above stand for it";
#endif
}
#endif

}  // namespace
