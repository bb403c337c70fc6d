// Holding back frames while they cannot be seen: ticks during a pause render
// nothing and leave the animation where it was; the first tick after renders
// the frame the animation stopped at. Portable test code (the saver's pause
// gate on the headless timer).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "../../saver/FramePause.h"
#include "AnimationState.h"
#include "TCorvane.h"
#include "message_pump.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/testing/Faults.h"

namespace {

using corvane::AnimationStateAtFrame;
using corvane::SeekAnimationState;

struct CountingParent : TWinControl {
    CountingParent() : TWinControl(nullptr) {}
    void InvalidateChild(TControl*) override { ++invalidations; }
    int invalidations = 0;
};

struct PausedEngine : ::testing::Test {
    CountingParent parent;
    TImage image{nullptr};
    std::unique_ptr<TCorvane> engine;
    std::unique_ptr<TFramePause> pause;

    void SetUp() override {
        image.SetParent(&parent);
        image.SetBounds(0, 0, 16, 12);
        engine = std::make_unique<TCorvane>(&image, true, TCorvane::SettingsSource::Caller);
        engine->ResizeBitmap();
        pause = std::make_unique<TFramePause>(engine->Timer());
    }
    void TearDown() override {
        platform::faults::Reset();
        pause.reset();
        delete engine->Timer();
        engine.reset();
    }
    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> all;
        for (int r = 0; r < 12; ++r) {
            const auto* row = static_cast<const std::uint32_t*>(image.Picture()->Bitmap()->ScanLine(r));
            all.insert(all.end(), row, row + 16);
        }
        return all;
    }
    // The picture that frame `n` of a process shows.
    std::vector<std::uint32_t> FrameAt(int n) {
        SeekAnimationState(AnimationStateAtFrame(n));
        engine->RenderFrame();
        parent.invalidations = 0;
        return Pixels();
    }
};

TEST_F(PausedEngine, TicksWhileUnseenRenderNothingAndTheFirstTickAfterGoesOnFromThere) {
    struct Case {
        const char* what;
        bool displayOn;
        bool seen;
    };
    const Case cases[] = {
        {"display off", false, true},
        {"host hidden or minimised", true, false},
        {"both", false, false},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> frame40 = FrameAt(40);
        FrameAt(39);  // what is on screen when the pause begins; the state is at frame 40
        const std::vector<std::uint32_t> shown = Pixels();
        int asked = 0;
        pause->SetDisplayOn(c.displayOn);
        pause->SetSeenQuestion([&] {
            ++asked;
            return c.seen;
        });
        EXPECT_TRUE(pause->Paused()) << c.what;
        for (int k = 0; k < 5; ++k) engine->Timer()->Tick();
        // And through the message loop, as the system delivers ticks: with the
        // display on a tick comes within 400 ms (and only asks), with it off none.
        const int askedByHand = asked;
        EXPECT_EQ(PumpUntil([&] { return asked > askedByHand; }, std::chrono::milliseconds(400)), c.displayOn)
            << c.what << ": a tick through the loop " << (c.displayOn ? "never came" : "came with the display off");
        EXPECT_EQ(parent.invalidations, 0) << c.what;
        EXPECT_EQ(corvane::CurrentAnimationState().phase, AnimationStateAtFrame(40).phase) << c.what;
        EXPECT_EQ(Pixels(), shown) << c.what << ": the bitmap changed during the pause";
        // With the display off nothing ticks at all; unseen, a few times a second.
        EXPECT_EQ(engine->Timer()->Armed(), c.displayOn) << c.what;
        if (c.displayOn) {
            EXPECT_EQ(engine->Timer()->Interval(), 250u) << c.what;
        }
        if (c.displayOn) {
            EXPECT_GE(asked, 6) << c.what << ": the question is asked at every tick";
        }

        pause->SetDisplayOn(true);
        pause->SetSeenQuestion([] { return true; });
        EXPECT_FALSE(pause->Paused()) << c.what;
        EXPECT_TRUE(engine->Timer()->Armed()) << c.what;
        engine->Timer()->Tick();
        EXPECT_EQ(engine->Timer()->Interval(), 40u) << c.what;
        EXPECT_EQ(parent.invalidations, 1) << c.what;
        EXPECT_EQ(Pixels(), frame40) << c.what << ": the first frame after the pause is not the one it stopped at";
        EXPECT_EQ(corvane::CurrentAnimationState().phase, AnimationStateAtFrame(41).phase) << c.what;
    }
}

TEST_F(PausedEngine, WithoutAReasonToPauseEveryTickRenders) {
    SeekAnimationState(AnimationStateAtFrame(0));
    EXPECT_FALSE(pause->Paused());
    ASSERT_TRUE(PumpUntil([&] { return parent.invalidations >= 3; }));
    EXPECT_TRUE(pause->DisplayOn());
}

TEST_F(PausedEngine, ATimerThatCannotBeStartedAgainIsAnErrorAndTheNextReportTriesAgain) {
    pause->SetDisplayOn(false);
    platform::faults::FailTimerArming(0, 1);
    EXPECT_THROW(pause->SetDisplayOn(true), EOutOfResources);
    EXPECT_TRUE(pause->DisplayOn());
    EXPECT_FALSE(engine->Timer()->Armed());
    // The system reports again (off, then on): the timer runs again.
    pause->SetDisplayOn(false);
    pause->SetDisplayOn(true);
    EXPECT_TRUE(engine->Timer()->Armed());
}

TEST_F(PausedEngine, APauseThatGoesLeavesTheTimerAsItFoundIt) {
    pause->SetDisplayOn(false);
    EXPECT_FALSE(engine->Timer()->Armed());
    pause.reset();
    EXPECT_TRUE(engine->Timer()->Armed());
    pause = std::make_unique<TFramePause>(engine->Timer());
    pause->SetSeenQuestion([] { return false; });
    engine->Timer()->Tick();
    EXPECT_EQ(engine->Timer()->Interval(), 250u);
    pause.reset();
    EXPECT_EQ(engine->Timer()->Interval(), 40u);
    EXPECT_TRUE(engine->Timer()->Armed());
}

TEST_F(PausedEngine, AGoneTimerOrAGonePauseLeavesNothingDangling) {
    // The pause goes first: the timer goes on ticking into the engine.
    pause.reset();
    SeekAnimationState(AnimationStateAtFrame(0));
    engine->Timer()->Tick();
    EXPECT_EQ(parent.invalidations, 1);
    // The timer goes first (as at exit, where the application destroys it
    // before the window deletes its pause): deleting the pause touches nothing.
    pause = std::make_unique<TFramePause>(engine->Timer());
    pause->SetDisplayOn(false);
    TTimer* timer = engine->Timer();
    delete timer;
    // A timer made now often takes the gone one's memory: a pause that still
    // held the old pointer would start it when the display comes on again, or
    // when the pause goes.
    auto fresh = std::make_unique<TTimer>(nullptr);
    fresh->SetEnabled(false);
    fresh->SetInterval(1000);
    pause->SetDisplayOn(true);  // a report after the timer went
    pause.reset();
    EXPECT_FALSE(fresh->Enabled()) << "the pause started a timer that is not its own";
    EXPECT_EQ(fresh->Interval(), 1000u);
    fresh.reset();
    // TearDown must not delete the timer again.
    engine.reset();
    engine = std::make_unique<TCorvane>(&image, false, TCorvane::SettingsSource::Caller);
}

}  // namespace
