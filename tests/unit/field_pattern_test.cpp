// The field pattern's words: known vectors through the reference rule and
// through the engine's RenderBand on a real bitmap. No platform-specific code.
#include <gtest/gtest.h>

#include <vector>

#include "FieldPattern.h"
#include "TCorvane.h"
#include "platform/Controls.h"

namespace {

using corvane::BandGeometry;
using corvane::PhaseFactor;
using corvane::PixelWord;

// An image control of the given size with a bitmap of the same size, and an engine on it.
struct Frame {
    TImage image{nullptr};
    TCorvane engine;
    Frame(int width, int height, bool rotation) : engine((image.SetBounds(0, 0, width, height), &image), false, TCorvane::SettingsSource::Caller) {
        engine.SetRotation(rotation);
        engine.ResizeBitmap();
    }
    std::uint32_t Word(int i, int r) { return static_cast<std::uint32_t*>(image.Picture()->Bitmap()->ScanLine(r))[i]; }
    std::vector<std::uint32_t> Row(int r) {
        auto* row = static_cast<std::uint32_t*>(image.Picture()->Bitmap()->ScanLine(r));
        return std::vector<std::uint32_t>(row, row + image.Width());
    }
};

using Row = std::vector<std::uint32_t>;

// A row below the centre filled from its partner above turned end for end is
// the row the rule gives: even and odd widths, rows narrower than the image
// (the partner's far columns missing), and nothing written past the row.
TEST(FieldPattern, RowFromItsMirrorIsTheRuleRow) {
    struct Case {
        int width, height, columns, row;
    };
    const Case cases[] = {{8, 6, 8, 5}, {7, 5, 7, 3}, {8, 6, 5, 4}, {9, 6, 3, 4}, {1920, 1080, 1920, 1079},
                          {1, 3, 1, 2}, {2, 2, 2, 1}, {60000, 60000, 64, 30001}};
    const std::uint32_t guard = 0xDEADBEEFu;
    for (const Case& c : cases) {
        BandGeometry g{};
        g.hw = c.width / 2;
        g.hh = c.height / 2;
        g.columns = c.columns;
        g.k = PhaseFactor(-32768);
        Row mirror(static_cast<std::size_t>(c.columns)), expected(mirror.size());
        Row row(mirror.size() + 1, guard);
        corvane::FillRowFlatReference(mirror.data(), 2 * g.hh - c.row, g);
        corvane::FillRowFlatReference(expected.data(), c.row, g);
        corvane::FillRowFlatFromMirror(row.data(), c.row, g, mirror.data());
        EXPECT_EQ(row.back(), guard) << c.width << "x" << c.height << " written past column " << c.columns;
        row.pop_back();
        EXPECT_EQ(row, expected) << c.width << "x" << c.height << " columns " << c.columns << " row " << c.row;
    }
}

TEST(FieldPattern, PhaseFactorIsTheMagnitudeTimesTheFloatNearestATenth) {
    EXPECT_EQ(PhaseFactor(88), 8.800000131130218505859375L);
    EXPECT_EQ(PhaseFactor(-32768), 3276.800048828125L);
    EXPECT_EQ(PhaseFactor(0), 0.0L);
}

TEST(FieldPattern, PixelWordsFollowTheRuleInExtendedPrecision) {
    struct Case {
        int u, v, phase;
        std::uint32_t word;
    };
    const Case cases[] = {
        {-4, -3, 88, 0x1F},              // n = 25, d = 7
        {0, 0, 88, 0},                   // the centre
        {3, -3, 88, 0},                  // the diagonal u = -v
        {-4, 2, -32768, 0x8000},         // n = 20, d = 2
        {-1, -1, -32768, 0xCCC},
        {540, -539, -32768, 0x71B20CE9},  // single precision would give 0x71B20D00
        {1081, -1080, -32768, 0xC80C0D3E},  // 7651200318 wraps to its low 32 bits
        {-4, -3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelWord(c.u, c.v, PhaseFactor(c.phase)), c.word) << "u=" << c.u << " v=" << c.v << " phase=" << c.phase;
    }
}

TEST(FieldPattern, WordsAreSymmetricUnderSwappingAndNegatingOffsets) {
    const auto k = PhaseFactor(12345);
    for (int u = -20; u <= 20; ++u) {
        for (int v = -20; v <= 20; ++v) {
            const auto word = PixelWord(u, v, k);
            ASSERT_EQ(word, PixelWord(v, u, k));
            ASSERT_EQ(word, PixelWord(-u, -v, k));
        }
    }
}

const Row kFlat8x6[] = {
    {0x1F, 0x1A, 0x16, 0x16, 0x1A, 0x2C, 0x72, 0x00}, {0x1D, 0x16, 0x11, 0x0E, 0x11, 0x2C, 0x00, 0x72},
    {0x1D, 0x16, 0x0E, 0x08, 0x08, 0x00, 0x2C, 0x2C}, {0x23, 0x1A, 0x11, 0x08, 0x00, 0x08, 0x11, 0x1A},
    {0x31, 0x2C, 0x2C, 0x00, 0x08, 0x08, 0x0E, 0x16}, {0x58, 0x72, 0x00, 0x2C, 0x11, 0x0E, 0x11, 0x16},
};

TEST(RenderBand, EightBySixAtPhase88MatchesTheKnownRowsWithAndWithoutRotationAtAngleZero) {
    for (bool rotation : {false, true}) {
        Frame f(8, 6, rotation);
        f.engine.RenderBand(88, 0.0f, 0, 6);
        for (int r = 0; r < 6; ++r) EXPECT_EQ(f.Row(r), kFlat8x6[r]) << "row " << r << " rotation " << rotation;
    }
}

TEST(RenderBand, RotationByAHundredthShiftsTheSamplingPoints) {
    Frame f(8, 6, true);
    f.engine.RenderBand(88, 0.01f, 0, 6);
    EXPECT_EQ(f.Row(0), (Row{0x1F, 0x1F, 0x1A, 0x16, 0x16, 0x1A, 0x2C, 0x72}));
    EXPECT_EQ(f.Row(1), (Row{0x1F, 0x1D, 0x16, 0x11, 0x0E, 0x11, 0x2C, 0x00}));
    EXPECT_EQ(f.Row(5), (Row{0x31, 0x58, 0x72, 0x00, 0x2C, 0x11, 0x0E, 0x11}));
    const corvane::Rotation rot = corvane::RotationOf(0.01f);
    EXPECT_EQ(rot.ca, 0.999949991703033447265625f);
    EXPECT_EQ(rot.sa, 0.009999833069741725921630859375f);
}

TEST(RenderBand, OddSizesCentreOnTheTruncatedHalf) {
    Frame f(7, 5, false);
    f.engine.RenderBand(88, 0.0f, 0, 5);
    EXPECT_EQ(f.Row(2), (Row{0x1A, 0x11, 0x08, 0x00, 0x08, 0x11, 0x1A}));
}

TEST(RenderBand, PhaseZeroIsBlackInBothModes) {
    for (bool rotation : {false, true}) {
        Frame f(9, 7, rotation);
        f.engine.RenderBand(0, 1.25f, 0, 7);
        for (int r = 0; r < 7; ++r) EXPECT_EQ(f.Row(r), Row(9, 0u));
    }
}

TEST(RenderBand, WritesOnlyItsOwnRows) {
    Frame f(8, 6, false);  // a fresh bitmap is white
    f.engine.RenderBand(88, 0.0f, 2, 4);
    EXPECT_EQ(f.Row(1), Row(8, 0x00FFFFFFu));
    EXPECT_EQ(f.Row(2), kFlat8x6[2]);
    EXPECT_EQ(f.Row(3), kFlat8x6[3]);
    EXPECT_EQ(f.Row(4), Row(8, 0x00FFFFFFu));
    f.engine.RenderBand(88, 0.0f, 5, 5);  // an empty band writes nothing
    EXPECT_EQ(f.Row(5), Row(8, 0x00FFFFFFu));
}

TEST(RenderBand, FullHdAtPhaseMinus32768KeepsExtendedPrecision) {
    Frame f(1920, 1080, false);
    f.engine.RenderBand(-32768, 0.0f, 1, 2);
    EXPECT_EQ(f.Word(1500, 1), 0x71B20CE9u);
}

TEST(RenderBand, StopsAtTheFirstRowTheBitmapLacks) {
    Frame f(8, 6, false);
    f.image.Picture()->Bitmap()->SetHeight(4);
    EXPECT_THROW(f.engine.RenderBand(88, 0.0f, 2, 6), EInvalidGraphicOperation);
    EXPECT_EQ(f.Row(2), kFlat8x6[2]);
    EXPECT_EQ(f.Row(3), kFlat8x6[3]);
}

TEST(RenderBand, NeverWritesPastTheEndOfANarrowerBitmapRow) {
    // Rows of the bitmap are contiguous: a write past row 0's end would land in row 1.
    Frame f(8, 6, false);
    TBitmap* bitmap = f.image.Picture()->Bitmap();
    bitmap->SetWidth(5);
    f.engine.RenderBand(88, 0.0f, 0, 1);
    const auto* row0 = static_cast<const std::uint32_t*>(bitmap->ScanLine(0));
    const auto* row1 = static_cast<const std::uint32_t*>(bitmap->ScanLine(1));
    EXPECT_EQ(Row(row0, row0 + 5), Row(kFlat8x6[0].begin(), kFlat8x6[0].begin() + 5));
    EXPECT_EQ(Row(row1, row1 + 5), Row(5, 0x00FFFFFFu));
}

}  // namespace
