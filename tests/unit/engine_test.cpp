// The frame engine: band split, animation state, frames rendered on worker
// threads, the timer, and the failure paths of a frame. Portable test code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "AnimationState.h"
#include "TCorvane.h"
#include "message_pump.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/testing/Faults.h"

namespace {

using corvane::AnimationState;
using corvane::AnimationStateAtFrame;
using corvane::SeekAnimationState;

// The bit pattern lets a test demand the exact float, where a comparison with a tolerance would
// hide an error in the last place. memcpy is the defined way to read it; a cast pointer would
// break the aliasing rules.
std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A parent that counts the repaint requests of its children.
struct CountingParent : TWinControl {
    CountingParent() : TWinControl(nullptr) {}
    // Counts the request and paints nothing, so the tests can read the number of finished images
    // from it: a frame adds one for each image it was given, and a failed frame adds none.
    void InvalidateChild(TControl*) override { ++invalidations; }
    int invalidations = 0;
};

// The order of the members matters: they are destroyed in reverse, so the engine goes before the
// image it draws into, and the image before its parent.
struct EngineFixture : ::testing::Test {
    CountingParent parent;
    TImage image{nullptr};
    std::unique_ptr<TCorvane> engine;

    // The bounds must be set before ResizeBitmap, which takes the bitmap's size from the control.
    // A second call replaces the engine but keeps the image, its bitmap and the parent's count, so
    // a test that loops has to zero the count itself.
    void Make(int width, int height, bool rotation, bool timer = false) {
        image.SetParent(&parent);
        image.SetBounds(0, 0, width, height);
        engine = std::make_unique<TCorvane>(&image, timer, TCorvane::SettingsSource::Caller);
        engine->SetRotation(rotation);
        engine->ResizeBitmap();
    }
    // Column i of row r, top row first. Nothing checks the indices, and the cast relies on the
    // bitmap having 32 bits a pixel.
    std::uint32_t Word(int i, int r) { return static_cast<std::uint32_t*>(image.Picture()->Bitmap()->ScanLine(r))[i]; }
    // The faults are set outside the fixture, so one left armed by a test that stopped early would
    // strike the next test. TearDown runs after a fatal failure too.
    void TearDown() override { platform::faults::Reset(); }
};

// Band k runs from H * k / N up to but not including H * (k + 1) / N, both rounded down. With H =
// 10 and N = 4 the borders are 0, 2, 5, 7 and 10. Neighbours share a border, so no row is lost or
// done twice; with more workers than rows some bands are empty.
TEST(BandRows, CoverEveryRowOnceInOrder) {
    struct Case {
        int height, n;
        std::vector<std::pair<int, int>> bands;
    };
    const Case cases[] = {
        {10, 4, {{0, 2}, {2, 5}, {5, 7}, {7, 10}}},
        {5, 8, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 5}}},
        {1080, 4, {{0, 270}, {270, 540}, {540, 810}, {810, 1080}}},
        {231, 2, {{0, 115}, {115, 231}}},
        {0, 3, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < c.n; ++k) {
            const RowBand band = BandRows(c.height, k, c.n);
            EXPECT_EQ(std::make_pair(band.first, band.last), c.bands[static_cast<std::size_t>(k)]) << "H=" << c.height << " N=" << c.n << " k=" << k;
        }
    }
    std::vector<int> sizes;
    // 231 / 8 is 28.875, so the borders fall at 0, 28, 57, 86 and so on: sizes differ by one row
    // at most, and the short band need not be the last.
    for (int k = 0; k < 8; ++k) sizes.push_back(BandRows(231, k, 8).last - BandRows(231, k, 8).first);
    EXPECT_EQ(sizes, (std::vector<int>{28, 29, 29, 29, 29, 29, 29, 29}));
}

// Without rotation the workers share rows 0 .. H / 2 and each copies its rows
// into their partners 2 * (H / 2) - r below: every row is then filled once.
TEST(MirroredBandRows, SplitTheUpperRowsAndReachEveryRowOnce) {
    struct Case {
        int height, n;
        std::vector<std::pair<int, int>> bands;
    };
    const Case cases[] = {
        {64, 2, {{0, 16}, {16, 33}}},  // rows 0 .. 32; 33 to 63 are copies, row 0 has no partner
        {63, 2, {{0, 16}, {16, 32}}},  // rows 0 .. 31; 32 to 62 are copies of 30 .. 0
        {1, 2, {{0, 0}, {0, 1}}},
        {2, 3, {{0, 0}, {0, 1}, {1, 2}}},
        {0, 2, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // One counter for each row, raised for the band's own row and for its copy. All must end
        // at exactly 1: a 0 is a row nobody fills, a 2 is a row that two writes reach.
        std::vector<int> filled(static_cast<std::size_t>(c.height), 0);
        for (int k = 0; k < c.n; ++k) {
            const RowBand band = MirroredBandRows(c.height, k, c.n);
            EXPECT_EQ(std::make_pair(band.first, band.last), c.bands[static_cast<std::size_t>(k)]) << "H=" << c.height << " k=" << k;
            for (int r = band.first; r < band.last; ++r) {
                ++filled[static_cast<std::size_t>(r)];
                const int partner = 2 * (c.height / 2) - r;
                // For H = 64 the partner of row r is 64 - r. Row 32 is its own partner, which the
                // first test keeps from counting twice; row 0 would pair with row 64, outside the
                // image, which the second test drops.
                if (partner > r && partner < c.height) ++filled[static_cast<std::size_t>(partner)];
            }
        }
        EXPECT_EQ(filled, std::vector<int>(static_cast<std::size_t>(c.height), 1)) << "H=" << c.height;
    }
}

// The phase is 88 times the frame number wrapped to 16 signed bits: frame 373 gives 32824 - 65536
// = -32712, and frame 8192 is back at 0. The angle is a running single-precision sum of 0.01f, so
// its rounding errors belong to the expected value: frame 100 ends just below 1.
TEST(AnimationState, FollowsTheFrameNumber) {
    struct Case {
        std::uint64_t frame;
        std::int16_t phase;
        bool angleKnown;
        std::uint32_t angleBits;
    };
    const Case cases[] = {
        {0, 0, true, 0x00000000},   {1, 88, true, 0x3C23D70A},  {2, 176, true, 0x3CA3D70A},
        {3, 264, true, 0x3CF5C28F}, {100, 8800, true, 0x3F7FFFF5}, {372, 32736, false, 0},
        {373, -32712, false, 0},    {628, -10272, true, 0x40C8F629}, {744, -64, false, 0},
        {745, 24, false, 0},        {4096, -32768, false, 0},    {8191, -88, false, 0},
        {8192, 0, false, 0},        {22918663, -28056, true, 0x48800000}, {22923663, 18728, true, 0x48800000},
    };
    for (const Case& c : cases) {
        const AnimationState s = AnimationStateAtFrame(c.frame);
        EXPECT_EQ(s.phase, c.phase) << "frame " << c.frame;
        // Rows without a known angle hold 0 as a filler, which must not be compared.
        if (c.angleKnown) {
            EXPECT_EQ(FloatBits(s.angle), c.angleBits) << "frame " << c.frame;
        }
    }
}

TEST(AnimationState, StepsInSixteenBitsAndSinglePrecision) {
    EXPECT_EQ(corvane::NextAnimationState({32736, 0.0f}).phase, -32712);
    // At 262144 neighbouring floats lie 0.03125 apart, so adding 0.01 rounds back to the same
    // value. The angle stops growing there, which is why the two largest frame numbers in the
    // table above share one angle.
    EXPECT_EQ(corvane::NextAnimationState({0, 262144.0f}).angle, 262144.0f);
}

TEST_F(EngineFixture, FirstFrameOfAFreshStateIsBlackAndAdvancesTheState) {
    Make(16, 9, true);
    // The animation state lives outside the engine and carries over from earlier tests, so a test
    // that expects certain pixels or a certain phase has to seek first.
    SeekAnimationState(AnimationStateAtFrame(0));
    engine->RenderFrame();
    for (int r = 0; r < 9; ++r)
        for (int i = 0; i < 16; ++i) ASSERT_EQ(Word(i, r), 0u);
    const AnimationState after = corvane::CurrentAnimationState();
    EXPECT_EQ(after.phase, 88);
    EXPECT_EQ(FloatBits(after.angle), 0x3C23D70Au);
    EXPECT_EQ(parent.invalidations, 1);
}

TEST_F(EngineFixture, FrameUsesTheStateAsItWasBeforeTheFrame) {
    Make(8, 6, true);
    SeekAnimationState(AnimationStateAtFrame(1));  // phase 88, angle 0.01f
    engine->RenderFrame();
    const std::uint32_t row0[] = {0x1F, 0x1F, 0x1A, 0x16, 0x16, 0x1A, 0x2C, 0x72};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Word(i, 0), row0[i]) << i;
    engine->SetRotation(false);
    // The frame just rendered moved the state on to frame 2; seeking back leaves the rotation as
    // the only difference. Column 1 shows it: 0x1F with rotation, 0x1A without.
    SeekAnimationState(AnimationStateAtFrame(1));
    engine->RenderFrame();
    EXPECT_EQ(Word(1, 0), 0x1Au);  // the next frame renders without rotation
}

// Words that 53-bit precision gets wrong: proof that the workers compute in
// the full 64-bit significand, whatever precision the system starts threads with.
TEST_F(EngineFixture, WorkerThreadsComputeInExtendedPrecision) {
    struct Case {
        std::uint64_t frame;
        int i, r;
        std::uint32_t word;
    };
    const Case cases[] = {{2188, 1543, 16, 0x000DB83C}, {5127, 1395, 772, 0x006EEEEE}};
    // The full size is needed because the words depend on it and the checked pixels lie as far out
    // as column 1543 and row 772.
    Make(1920, 1080, true);
    for (const Case& c : cases) {
        SeekAnimationState(AnimationStateAtFrame(c.frame));
        engine->RenderFrame();
        EXPECT_EQ(Word(c.i, c.r), c.word) << "frame " << c.frame;
    }
}

// An image without pixels still asks for its repaint and moves the phase from 880 to 968. An empty
// list of images, tested further down, does neither step of the state.
TEST_F(EngineFixture, EmptyImageStillCountsAsAFrame) {
    Make(0, 0, true);
    SeekAnimationState(AnimationStateAtFrame(10));
    engine->RenderFrame();
    EXPECT_EQ(corvane::CurrentAnimationState().phase, 88 * 11);
    EXPECT_EQ(parent.invalidations, 1);
}

// One state into several images of their own sizes: each gets the words a
// single-image engine renders at that size, and the state advances once.
TEST_F(EngineFixture, SeveralImagesShowOneStateAndAdvanceItOnce) {
    Make(8, 6, true);
    TImage wide{nullptr};
    wide.SetParent(&parent);
    wide.SetBounds(0, 0, 13, 4);
    // Make sized the bitmap of the engine's own image only; this one has to be fitted by hand
    // before a frame is rendered into it.
    FitBitmapToImage(&wide);
    EXPECT_EQ(wide.Picture()->Bitmap()->Width(), 13);
    EXPECT_EQ(wide.Picture()->Bitmap()->Height(), 4);

    SeekAnimationState(AnimationStateAtFrame(7));
    engine->RenderFrame({&image, &wide});
    EXPECT_EQ(corvane::CurrentAnimationState().phase, AnimationStateAtFrame(8).phase);
    EXPECT_EQ(parent.invalidations, 2);
    // The words are copied out now because the engines below render into the same two bitmaps.
    std::vector<std::uint32_t> both;
    for (TImage* img : {&image, &wide})
        for (int r = 0; r < img->Height(); ++r)
            for (int i = 0; i < img->Width(); ++i)
                both.push_back(static_cast<std::uint32_t*>(img->Picture()->Bitmap()->ScanLine(r))[i]);

    // The same frame, one image at a time through an engine of each size.
    std::vector<std::uint32_t> alone;
    for (TImage* img : {&image, &wide}) {
        TCorvane single(img, false, TCorvane::SettingsSource::Caller);
        single.SetRotation(true);
        // Each single frame advances the shared state, so without a new seek the second image
        // would show frame 8 instead of 7.
        SeekAnimationState(AnimationStateAtFrame(7));
        single.RenderFrame();
        for (int r = 0; r < img->Height(); ++r)
            for (int i = 0; i < img->Width(); ++i)
                alone.push_back(static_cast<std::uint32_t*>(img->Picture()->Bitmap()->ScanLine(r))[i]);
    }
    EXPECT_EQ(both, alone);

    // No image, no frame: the state stays.
    SeekAnimationState(AnimationStateAtFrame(3));
    engine->RenderFrame(std::vector<TImage*>{});
    EXPECT_EQ(corvane::CurrentAnimationState().phase, AnimationStateAtFrame(3).phase);
}

TEST_F(EngineFixture, ResizeBitmapFollowsTheControl) {
    Make(40, 30, false);
    // The pointer is fetched once and used again after the resize: the bitmap object stays and
    // only its size changes.
    TBitmap* bitmap = image.Picture()->Bitmap();
    EXPECT_EQ(bitmap->Width(), 40);
    EXPECT_EQ(bitmap->Height(), 30);
    EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
    image.SetBounds(0, 0, 7, 90);
    engine->ResizeBitmap();
    EXPECT_EQ(bitmap->Width(), 7);
    EXPECT_EQ(bitmap->Height(), 90);
}

// The rows the first `started` workers of a frame fill: their bands, and
// with mirrored flat frames each band row's partner below the centre as well.
std::vector<bool> RowsOfWorkers(int height, int started, int n, bool mirrored) {
    std::vector<bool> rows(static_cast<std::size_t>(height), false);
    for (int k = 0; k < started; ++k) {
        const RowBand band = mirrored ? MirroredBandRows(height, k, n) : BandRows(height, k, n);
        for (int r = band.first; r < band.last; ++r) {
            rows[static_cast<std::size_t>(r)] = true;
            const int partner = 2 * (height / 2) - r;
            // Marking a row twice does no harm, so the centre row needs no test here; the upper
            // limit still keeps out row 0's partner at even heights.
            if (mirrored && partner < height) rows[static_cast<std::size_t>(partner)] = true;
        }
    }
    return rows;
}

TEST_F(EngineFixture, FailedWorkerStartLeavesNoWorkerRunningAndTheStateUnchanged) {
    struct Mode {
        bool rotation, mirror;
    };
    // Mirroring takes effect only without rotation, so the third mode must fill plain bands
    // although the mirror flag is set.
    for (const Mode mode : {Mode{false, true}, Mode{false, false}, Mode{true, true}}) {
        Make(64, 64, mode.rotation);
        engine->SetMirrorFlatFrames(mode.mirror);
        const bool mirrored = mode.mirror && !mode.rotation;
        parent.invalidations = 0;
        const int n = engine->ThreadCount();
        // Each worker in turn is the one that fails to start; at 0 none has run and every row must
        // still be white.
        for (int failing = 0; failing < n; ++failing) {
            SeekAnimationState(AnimationStateAtFrame(50));
            // Going through an empty bitmap gives a new white surface, so white marks a row that
            // no worker of this round has touched.
            image.Picture()->Bitmap()->SetSize(0, 0);
            engine->ResizeBitmap();  // all white again
            platform::faults::FailThreadStarts(failing, 1);
            try {
                engine->RenderFrame();
                FAIL() << "no error for worker " << failing;
            } catch (const EThread& e) {
                EXPECT_EQ(e.Message().rfind("Thread creation error: ", 0), 0u) << e.Message();
            }
            EXPECT_EQ(corvane::CurrentAnimationState().phase, AnimationStateAtFrame(50).phase);
            EXPECT_EQ(parent.invalidations, 0);
            // The workers started before the failure finished their rows before the error left.
            const std::vector<bool> done = RowsOfWorkers(64, failing, n, mirrored);
            // With four workers and the second one failing, plain bands leave rows 0 to 15 drawn;
            // mirrored ones leave rows 0 to 7 and their copies, 57 to 63. The check relies on
            // column 0 of this frame having no white pixel of its own.
            for (int r = 0; r < 64; ++r) {
                if (done[static_cast<std::size_t>(r)]) ASSERT_NE(Word(0, r), 0x00FFFFFFu) << "mirrored " << mirrored << " row " << r;
                else ASSERT_EQ(Word(0, r), 0x00FFFFFFu) << "mirrored " << mirrored << " row " << r;
            }
        }
        engine->RenderFrame();  // the next frame renders normally
        EXPECT_EQ(parent.invalidations, 1);
        EXPECT_NE(Word(0, 63), 0x00FFFFFFu);
    }
}

TEST_F(EngineFixture, FailedWaitJoinsEveryWorkerAndLeavesTheStateUnchanged) {
    Make(64, 64, false);
    SeekAnimationState(AnimationStateAtFrame(50));
    // The first wait fails although all workers were started, so unlike a failed start this must
    // leave a completely drawn image, yet no repaint request and no step of the state.
    platform::faults::FailThreadWaits(0, 1);
    try {
        engine->RenderFrame();
        FAIL() << "no error";
    } catch (const EThread& e) {
        EXPECT_EQ(e.Message().rfind("Thread Error: ", 0), 0u) << e.Message();
        EXPECT_EQ(e.Message().back(), ')');
    }
    EXPECT_EQ(corvane::CurrentAnimationState().phase, AnimationStateAtFrame(50).phase);
    EXPECT_EQ(parent.invalidations, 0);
    for (int r = 0; r < 64; ++r) ASSERT_NE(Word(0, r), 0x00FFFFFFu) << "row " << r;
}

TEST_F(EngineFixture, TimerDrivesFramesThroughTheMessageLoop) {
    Make(8, 6, true, /*timer=*/true);
    ASSERT_TRUE(engine->Timer()->Armed());
    EXPECT_EQ(engine->Timer()->Interval(), 40u);
    // The application owns the timer, not the engine, so the timer can outlive the engine; the
    // tests below depend on that.
    EXPECT_EQ(engine->Timer()->Owner(), Application);
    SeekAnimationState(AnimationStateAtFrame(0));
    ASSERT_TRUE(PumpUntil([&] { return parent.invalidations >= 3; })) << parent.invalidations << " frames";
    EXPECT_EQ(corvane::CurrentAnimationState().phase, 3 * 88);
}

// Messages handled for several timer periods: the enabled timer renders in
// that time, so the disabled one would have been seen had it fired.
TEST_F(EngineFixture, DisabledTimerRendersNothing) {
    // The enabled round comes first as the control. One second is room for about 25 periods of 40
    // ms, and the loop ends early at the first frame.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        parent.invalidations = 0;
        Make(8, 6, true, enabled);
        EXPECT_EQ(engine->Timer()->Armed(), enabled);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end && parent.invalidations == 0) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(parent.invalidations > 0, enabled);
        // Destroyed before the count is zeroed again, so a late tick of the enabled timer cannot
        // be taken for one of the disabled timer.
        engine.reset();
    }
}

TEST_F(EngineFixture, TimerThatOutlivesItsEngineTicksIntoNothing) {
    Make(8, 6, true, /*timer=*/true);
    TTimer* timer = engine->Timer();
    engine.reset();
    const AnimationState before = corvane::CurrentAnimationState();
    for (int k = 0; k < 3; ++k) timer->Tick();
    EXPECT_EQ(corvane::CurrentAnimationState().phase, before.phase);
    EXPECT_EQ(parent.invalidations, 0);
    // The engine did not take the timer with it, so the test deletes it; otherwise it would stay
    // among the application's components.
    delete timer;
}

TEST_F(EngineFixture, TimerThatCannotBeArmedFailsTheConstruction) {
    image.SetBounds(0, 0, 8, 6);
    // Earlier tests may have left timers with the application, so the test compares with this
    // count instead of zero. It is also the index at which the next component added will be found.
    const int owned = Application->ComponentCount();
    platform::faults::FailTimerArming(0, 1);
    try {
        TCorvane failing(&image, true, TCorvane::SettingsSource::Caller);
        FAIL() << "constructed";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), "Not enough timers available");
    }
    // The timer made before the failure stays with the application, unarmed.
    ASSERT_EQ(Application->ComponentCount(), owned + 1);
    auto* stray = dynamic_cast<TTimer*>(Application->Component(owned));
    ASSERT_NE(stray, nullptr);
    EXPECT_FALSE(stray->Armed());
    delete stray;
}

}  // namespace
