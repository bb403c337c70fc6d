// Images at the limits: one-pixel sides, fewer rows than workers, the largest
// side the pattern is exact for (16384), wider ones where n wraps in 32 bits, and
// bitmaps too large to make. Compared word for word with the reference fillers. Portable test code.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AnimationState.h"
#include "FieldPattern.h"
#include "TCorvane.h"
#include "platform/Controls.h"
#include "platform/FileStream.h"
#include "platform/testing/Faults.h"

namespace {

using corvane::AnimationStateAtFrame;
using corvane::BandGeometry;
using Row = std::vector<std::uint32_t>;

// An image control of the given size and an engine on it; the bitmap is made
// `bitmapRows` high (all rows when negative), so huge controls can be sampled a row at a time.
struct Canvas {
    TImage image{nullptr};
    std::unique_ptr<TCorvane> engine;

    Canvas(int width, int height, bool rotation, int bitmapRows = -1) {
        image.SetBounds(0, 0, width, height);
        engine = std::make_unique<TCorvane>(&image, false, TCorvane::SettingsSource::Caller);
        engine->SetRotation(rotation);
        if (bitmapRows < 0) engine->ResizeBitmap();
        else image.Picture()->Bitmap()->SetSize(width, bitmapRows);
    }
    Row BitmapRow(int r) {
        TBitmap* b = image.Picture()->Bitmap();
        const auto* row = static_cast<const std::uint32_t*>(b->ScanLine(r));
        return Row(row, row + b->Width());
    }
    // Row r as the reference rule gives it for this control at (phase, angle).
    Row Reference(int r, std::int32_t phase, float angle, bool rotation) {
        BandGeometry g{};
        g.hw = image.Width() / 2;
        g.hh = image.Height() / 2;
        g.columns = image.Picture()->Bitmap()->Width();
        g.k = corvane::PhaseFactor(phase);
        Row row(static_cast<std::size_t>(g.columns));
        if (rotation) corvane::FillRowRotatedReference(row.data(), r, g, corvane::RotationOf(angle));
        else corvane::FillRowFlatReference(row.data(), r, g);
        return row;
    }
};

struct Limits : ::testing::Test {
    void TearDown() override { platform::faults::Reset(); }
};

// Whole frames through RenderFrame (every band worker, however many rows it gets).
TEST_F(Limits, ThinAndTinyFramesMatchTheReference) {
    const int workers = TThread::ProcessorCount();
    struct Case {
        int width, height;
    };
    // Mirrored flat frames copy the rows below the centre from those above:
    // even and odd sides (a partner column and row, or none) are both here.
    const Case cases[] = {{1, 1}, {1, 257}, {257, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 3}, {8, 6}, {7, 5}, {6, 7}, {9, 4},
                          {33, workers > 1 ? workers - 1 : 1}, {5, workers}, {4, 2 * workers + 1}};
    const std::uint64_t frames[] = {1, 777, 4096, 6000};
    for (const Case& c : cases) {
        for (const bool rotation : {false, true}) {
            for (const bool mirror : {false, true}) {
                for (const std::uint64_t frame : frames) {
                    Canvas canvas(c.width, c.height, rotation);
                    canvas.engine->SetMirrorFlatFrames(mirror);
                    const corvane::AnimationState state = AnimationStateAtFrame(frame);
                    corvane::SeekAnimationState(state);
                    canvas.engine->RenderFrame();
                    for (int r = 0; r < c.height; ++r)
                        ASSERT_EQ(canvas.BitmapRow(r), canvas.Reference(r, state.phase, state.angle, rotation))
                            << c.width << "x" << c.height << " rotation " << rotation << " mirror " << mirror
                            << " frame " << frame << " row " << r;
                }
            }
        }
    }
}

// A bitmap smaller than its control (the windows never leave one so, but a
// bitmap that could not grow does): every word the bitmap has is the frame's,
// and nothing is written past it. Rows are contiguous, so a word written past
// a row's end would show in the next row.
TEST_F(Limits, BitmapSmallerThanTheControlGetsTheFrameInEveryWordItHas) {
    struct Case {
        int width, height, bitmapWidth, bitmapRows;
    };
    const Case cases[] = {{40, 30, 40, 20}, {40, 30, 40, 10}, {40, 30, 25, 30}, {41, 31, 17, 12}, {40, 30, 40, 0}};
    for (const Case& c : cases) {
        for (const bool rotation : {false, true}) {
            for (const bool mirror : {false, true}) {
                Canvas canvas(c.width, c.height, rotation, 0);
                canvas.engine->SetMirrorFlatFrames(mirror);
                canvas.image.Picture()->Bitmap()->SetSize(c.bitmapWidth, c.bitmapRows);
                const corvane::AnimationState state = AnimationStateAtFrame(1234);
                corvane::SeekAnimationState(state);
                canvas.engine->RenderFrame();
                for (int r = 0; r < c.bitmapRows; ++r)
                    ASSERT_EQ(canvas.BitmapRow(r), canvas.Reference(r, state.phase, state.angle, rotation))
                        << c.width << "x" << c.height << " in " << c.bitmapWidth << "x" << c.bitmapRows << " rotation "
                        << rotation << " mirror " << mirror << " row " << r;
            }
        }
    }
}

// 16384 x 16384: 1 GiB of pixels, the largest square where n always fits in 32
// bits. A few rows rendered by RenderBand, every word compared.
TEST_F(Limits, LargestExactSquareMatchesTheReferenceAtSampledRows) {
    constexpr int kSide = 16384;
    Canvas canvas(kSide, kSide, false);  // made once: filling 1 GiB is the test's main cost
    ASSERT_EQ(canvas.image.Picture()->Bitmap()->Height(), kSide);
    for (const bool rotation : {false, true}) {
        canvas.engine->SetRotation(rotation);
        const corvane::AnimationState state = AnimationStateAtFrame(rotation ? 5127 : 372);  // phase near -32768 for the flat case
        for (const int r : {0, 1, 8191, 8192, 12345, kSide - 1}) {
            canvas.engine->RenderBand(state.phase, state.angle, r, r + 1);
            ASSERT_EQ(canvas.BitmapRow(r), canvas.Reference(r, state.phase, state.angle, rotation))
                << "rotation " << rotation << " row " << r;
        }
        // The far corner by the rule written out: u = 8191, v = 8191, n = 134184962, d = 16382.
        if (!rotation) {
            const long double k = corvane::PhaseFactor(state.phase);
            EXPECT_EQ(canvas.BitmapRow(kSide - 1)[kSide - 1],
                      corvane::TruncateLow32(k * 134184962.0L / 16382.0L));
        }
    }
}

// Wider than 16384: n = u*u + v*v wraps in 32-bit two's complement. The control
// is 20000 wide and so tall that row 0 lies 50000 rows above the centre; only
// the rows sampled are given bitmap memory.
TEST_F(Limits, BeyondTheExactSizeTheSquareSumWrapsInThirtyTwoBits) {
    constexpr int kWidth = 20000, kHeight = 100000;
    const std::int16_t phase = AnimationStateAtFrame(3000).phase;
    const long double k = corvane::PhaseFactor(phase);
    {
        Canvas canvas(kWidth, kHeight, false, 2);
        canvas.engine->RenderBand(phase, 0.0f, 0, 2);
        for (int r : {0, 1}) ASSERT_EQ(canvas.BitmapRow(r), canvas.Reference(r, phase, 0.0f, false)) << "row " << r;
        // Pixel (0, 0): u = -10000, v = -50000, n = 2.6e9 wraps to 2.6e9 - 2^32; d = 60000.
        const std::int64_t n = 10000LL * 10000 + 50000LL * 50000;
        ASSERT_GT(n, INT32_MAX);
        const std::int64_t wrapped = n - (1LL << 32);
        EXPECT_EQ(canvas.BitmapRow(0)[0], corvane::TruncateLow32(k * static_cast<long double>(wrapped) / 60000.0L));
    }
    {
        // Rotated by about half a turn the sampling grid runs away from the
        // centre: u reaches -30000 across row 0 and n wraps from column ~13400 on.
        const float angle = 3.14159f;
        Canvas canvas(kWidth, 80000, true, 3);
        canvas.engine->RenderBand(phase, angle, 0, 3);
        for (int r : {0, 1, 2}) ASSERT_EQ(canvas.BitmapRow(r), canvas.Reference(r, phase, angle, true)) << "row " << r;
    }
}

TEST_F(Limits, BitmapsOverTwoGibibytesAreRefusedAndLeaveTheBitmapAsItWas) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{32768, 16384}, {40000, 20000}, {46341, 46341}, {INT_MAX, 1}, {1, INT_MAX}, {INT_MAX, INT_MAX}};
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    static_cast<std::uint32_t*>(bitmap.ScanLine(1))[2] = 0x12345678u;
    for (const Case& c : cases) {
        try {
            bitmap.SetSize(c.width, c.height);
            FAIL() << c.width << "x" << c.height << " was made";
        } catch (const EOutOfResources& e) {
            const String prefix = "Cannot create a bitmap of " + std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels: ";
            EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
            EXPECT_GT(e.Message().size(), prefix.size()) << "no reason given";
        }
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Height(), 2);
        EXPECT_EQ(static_cast<std::uint32_t*>(bitmap.ScanLine(1))[2], 0x12345678u);
    }
}

// A control grown to an absurd size: ResizeBitmap raises a clear error, and the
// frames after it still render into the bitmap there is, without writing past it.
TEST_F(Limits, EngineWhoseBitmapCannotGrowRaisesAndKeepsRendering) {
    Canvas canvas(64, 48, true);
    canvas.image.SetBounds(0, 0, 60000, 60000);
    try {
        canvas.engine->ResizeBitmap();
        FAIL() << "an absurd bitmap was made";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message().rfind("Cannot create a bitmap of ", 0), 0u) << e.Message();
    }
    TBitmap* bitmap = canvas.image.Picture()->Bitmap();
    ASSERT_LE(static_cast<long long>(bitmap->Width()) * bitmap->Height() * 4, 0x7FFFFFFFLL);
    corvane::SeekAnimationState(AnimationStateAtFrame(20));
    canvas.engine->RenderFrame();
    canvas.engine->RenderFrame();
    EXPECT_EQ(corvane::CurrentAnimationState().phase, AnimationStateAtFrame(22).phase);
}

// A bitmap the system cannot make gives the system's reason for that failure,
// never the reason an earlier call left behind (here a settings file that is
// not there, as when the program starts for the first time). A 32-bit
// process runs out of address space within eight 512 MiB bitmaps.
TEST_F(Limits, BitmapTheSystemRefusesGivesItsOwnReason) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit process may have room for every bitmap";
    std::string staleReason;
    std::string refused;
    std::vector<std::unique_ptr<TBitmap>> held;
    for (int i = 0; i < 8 && refused.empty(); ++i) {
        try {
            TFileStream missing("no-such-folder/Corvane.dat", fmOpenRead);
            FAIL() << "a file in a folder that does not exist was opened";
        } catch (const EFOpenError& e) {
            const std::string message = e.Message();
            staleReason = message.substr(message.rfind("\". ") + 3);
        }
        auto bitmap = std::make_unique<TBitmap>();
        try {
            bitmap->SetSize(16384, 8192);
            held.push_back(std::move(bitmap));
        } catch (const EOutOfResources& e) {
            refused = e.Message();
        }
    }
    ASSERT_FALSE(refused.empty()) << held.size() << " bitmaps of 512 MiB in a 32-bit process";
    const std::string prefix = "Cannot create a bitmap of 16384 x 8192 pixels: ";
    ASSERT_EQ(refused.rfind(prefix, 0), 0u) << refused;
    const std::string reason = refused.substr(prefix.size());
    EXPECT_FALSE(reason.empty()) << refused;
    EXPECT_NE(reason, staleReason) << refused << " after " << held.size() << " bitmaps";
}

}  // namespace
