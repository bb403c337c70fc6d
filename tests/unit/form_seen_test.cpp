// The pause decision on the headless double: a form that cannot be seen, for
// each reason a window system gives, or a display switched off, holds its
// engine's frames back through TFramePause following the form and the
// screen, and the first tick after renders. Headless backend only (its
// visibility and display power are state the test sets).
#include <gtest/gtest.h>

#include <memory>

#include "AnimationState.h"
#include "FramePause.h"
#include "TCorvane.h"
#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/testing/DisplayPower.h"
#include "platform/testing/Visibility.h"

namespace {

using platform::testing::SetDisplayPower;
using platform::testing::SetFormUnseen;
using platform::testing::Unseen;

struct SeenForm : TForm {
    SeenForm() : TForm(nullptr, "TSeenForm") {
        Image1 = new TImage(this);
        Image1->SetParent(this);
        Image1->SetBounds(0, 0, 16, 12);
        FinishConstruction();
    }
    TImage* Image1;
};

TEST(FormSeen, EveryReasonAFormCannotBeSeenPausesItsFramesUntilItIsSeenAgain) {
    SeenForm form;
    TCorvane engine(form.Image1, true, TCorvane::SettingsSource::Caller);
    engine.ResizeBitmap();
    TFramePause pause(engine.Timer(), &form);

    EXPECT_TRUE(form.CanBeSeen()) << "seen until the window system says otherwise";
    EXPECT_FALSE(pause.Paused());

    const struct {
        const char* what;
        Unseen reason;
    } cases[] = {
        {"window unmapped", Unseen::Unmapped},
        {"window minimised", Unseen::Minimised},
        {"window fully covered", Unseen::Covered},
        {"host window hidden", Unseen::HostHidden},
    };
    for (const auto& c : cases) {
        corvane::SeekAnimationState(corvane::AnimationStateAtFrame(40));
        SetFormUnseen(&form, c.reason);
        EXPECT_FALSE(form.CanBeSeen()) << c.what;
        EXPECT_TRUE(pause.Paused()) << c.what;
        for (int k = 0; k < 5; ++k) engine.Timer()->Tick();
        EXPECT_EQ(corvane::CurrentAnimationState().phase, corvane::AnimationStateAtFrame(40).phase)
            << c.what << ": the animation went on while nobody could see it";
        EXPECT_EQ(engine.Timer()->Interval(), 250u) << c.what << ": unseen, the question is asked a few times a second";

        SetFormUnseen(&form, Unseen::None);
        EXPECT_FALSE(pause.Paused()) << c.what;
        engine.Timer()->Tick();
        EXPECT_EQ(engine.Timer()->Interval(), 40u) << c.what;
        EXPECT_EQ(corvane::CurrentAnimationState().phase, corvane::AnimationStateAtFrame(41).phase)
            << c.what << ": the first tick once seen renders the next frame";
    }

    // The display off and the window unseen together: seen again, it still waits for the display.
    SetFormUnseen(&form, Unseen::Covered);
    SetDisplayPower(false);
    SetFormUnseen(&form, Unseen::None);
    EXPECT_TRUE(pause.Paused());
    SetDisplayPower(true);
    EXPECT_FALSE(pause.Paused());
}

TEST(FormSeen, TheDisplaySwitchedOffStopsTheTimerUntilItComesBackAndTheListenerBeforeStillHears) {
    SeenForm form;
    TCorvane engine(form.Image1, true, TCorvane::SettingsSource::Caller);
    engine.ResizeBitmap();
    int earlierListenerCalls = 0;
    Screen->OnDisplayPowerChange = [&](TObject*) { ++earlierListenerCalls; };
    {
        TFramePause pause(engine.Timer(), &form);
        corvane::SeekAnimationState(corvane::AnimationStateAtFrame(40));
        SetDisplayPower(false);
        EXPECT_FALSE(Screen->DisplayOn());
        EXPECT_TRUE(pause.Paused());
        EXPECT_FALSE(engine.Timer()->Enabled()) << "display off: nothing at all runs";
        // A tick already on its way when the display went off renders nothing either.
        for (int k = 0; k < 3; ++k) engine.Timer()->Tick();
        EXPECT_EQ(corvane::CurrentAnimationState().phase, corvane::AnimationStateAtFrame(40).phase)
            << "the animation went on while the display was off";
        SetDisplayPower(false);  // a repeated report changes nothing
        SetDisplayPower(true);
        EXPECT_FALSE(pause.Paused());
        EXPECT_TRUE(engine.Timer()->Enabled());
        EXPECT_EQ(engine.Timer()->Interval(), 40u) << "the timer runs at its own interval again";
        engine.Timer()->Tick();
        EXPECT_EQ(corvane::CurrentAnimationState().phase, corvane::AnimationStateAtFrame(41).phase)
            << "the first tick once the display is on renders the next frame";
        EXPECT_EQ(earlierListenerCalls, 2) << "the listener set before the pause hears every change";

        // A pause made while the display is off starts paused.
        SetDisplayPower(false);
        TFramePause later(engine.Timer(), &form);
        EXPECT_TRUE(later.Paused());
        SetDisplayPower(true);
    }
    // Gone, the pauses leave the screen's event as they found it.
    SetDisplayPower(false);
    SetDisplayPower(true);
    EXPECT_EQ(earlierListenerCalls, 6);
    EXPECT_TRUE(engine.Timer()->Enabled());
    Screen->OnDisplayPowerChange = nullptr;
}

}  // namespace
