// The covers of the full-screen saver on the headless backend, whose monitors
// the test sets: one black, borderless, topmost cover over each monitor but
// the primary, shown with the saver, following the monitors, passing input on
// to the saver, showing the saver's frames at their own sizes, gone with their
// component. Native only (the headless monitors).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../saver/SaverCovers.h"
#include "AnimationState.h"
#include "TCorvane.h"
#include "platform/testing/Monitors.h"
#include "platform/testing/Visibility.h"

namespace {

const TMonitor kPrimary{0, 0, 1280, 800, true};
const TMonitor kRight{1280, 0, 1024, 768, false};
const TMonitor kLeft{-1920, -200, 1920, 1080, false};
const TMonitor kAbove{0, -768, 1024, 768, false};

// The saver's part: a form with one image whose handlers log what reaches them.
class SaverForm : public TForm {
public:
    explicit SaverForm(TComponent* owner) : TForm(owner, "SaverForm") {
        Image1 = new TImage(this);
        Image1->SetParent(this);
        Image1->SetAlign(alClient);
        Image1->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int x, int y) {
            log.push_back((s == Image1 ? "down " : "down? ") + std::to_string(x) + "," + std::to_string(y));
        };
        Image1->OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
            log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        };
        OnKeyDown = [this](TObject* s, std::uint16_t& key, TShiftState) {
            log.push_back((s == this ? "key " : "key? ") + std::to_string(key));
        };
        OnShow = [this](TObject*) { log.push_back("show"); };
        SetBounds(0, 0, 1280, 800);
        FinishConstruction();
    }
    TImage* Image1;
    std::vector<std::string> log;
};

// Owned by a cover: says when the cover goes.
class GoneWatch : public TComponent {
public:
    GoneWatch(TComponent* owner, bool& gone) : TComponent(owner), FGone(gone) { FGone = false; }
    ~GoneWatch() override { FGone = true; }

private:
    bool& FGone;
};

class SaverCoversTest : public ::testing::Test {
protected:
    void SetUp() override { platform::testing::SetMonitors({kPrimary}); }
    void TearDown() override {
        delete covers;
        delete saver;
        platform::testing::SetMonitors({kPrimary});
    }
    void Start(const std::vector<TMonitor>& monitors) {
        platform::testing::SetMonitors(monitors);
        saver = new SaverForm(nullptr);
        covers = new TSaverCovers(nullptr, saver, saver->Image1);
    }
    // The rectangles the covers stand on, and whether each is shown.
    std::vector<std::string> Layout() const {
        std::vector<std::string> out;
        for (int i = 0; i < covers->CoverCount(); ++i) {
            const TSaverCover* c = covers->Cover(i);
            out.push_back(std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " +
                          std::to_string(c->ClientWidth()) + "x" + std::to_string(c->ClientHeight()) +
                          (c->Visible() ? " shown" : " hidden"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    SaverForm* saver = nullptr;
    TSaverCovers* covers = nullptr;
};

TEST_F(SaverCoversTest, OneBlackTopmostBorderlessCoverPerOtherMonitorShownWithTheSaver) {
    Start({kPrimary, kRight, kLeft});
    EXPECT_EQ(Layout(), (std::vector<std::string>{"-1920,-200 1920x1080 hidden", "1280,0 1024x768 hidden"}));
    saver->Show();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"-1920,-200 1920x1080 shown", "1280,0 1024x768 shown"}));
    EXPECT_EQ(saver->log, std::vector<std::string>{"show"});  // the saver's own handler still runs
    for (int i = 0; i < covers->CoverCount(); ++i) {
        TSaverCover* c = covers->Cover(i);
        EXPECT_EQ(c->BorderStyle(), bsNone);
        EXPECT_EQ(c->FormStyle(), fsStayOnTop);
        EXPECT_EQ(c->Color(), clBlack);
        EXPECT_EQ(c->Image1->Cursor(), crNone);
        EXPECT_EQ(c->Image1->Width(), c->ClientWidth());
        EXPECT_EQ(c->Image1->Height(), c->ClientHeight());
    }
}

TEST_F(SaverCoversTest, OneMonitorNeedsNoCover) {
    Start({kPrimary});
    saver->Show();
    EXPECT_EQ(covers->CoverCount(), 0);
}

TEST_F(SaverCoversTest, InputOnACoverReachesTheSaverAtItsPlaceOnTheDesktop) {
    Start({kPrimary, kRight});
    saver->Show();
    TSaverCover* cover = covers->Cover(0);
    cover->Image1->OnMouseMove(cover->Image1, 0, 10, 20);
    cover->Image1->OnMouseDown(cover->Image1, mbRight, 0, 5, 6);
    std::uint16_t key = 65;
    cover->OnKeyDown(cover, key, 0);
    EXPECT_EQ(saver->log, (std::vector<std::string>{"show", "move 1290,20", "down 1285,6", "key 65"}));
}

// Monitors added, removed, moved and resized while the saver runs: the covers
// follow; a cover whose monitor stayed is the same window as before.
struct Change {
    const char* what;
    std::vector<TMonitor> monitors;
    std::vector<std::string> layout;
    bool keepsFirstCover;
};

TEST_F(SaverCoversTest, CoversFollowTheMonitors) {
    const Change changes[] = {
        {"a monitor added", {kPrimary, kRight, kAbove}, {"0,-768 1024x768 shown", "1280,0 1024x768 shown"}, true},
        {"a monitor removed", {kPrimary, kAbove}, {"0,-768 1024x768 shown"}, false},
        {"a monitor moved", {kPrimary, {1280, 32, 1024, 768, false}}, {"1280,32 1024x768 shown"}, false},
        {"a monitor resized", {kPrimary, {1280, 0, 1920, 1080, false}}, {"1280,0 1920x1080 shown"}, false},
        {"the primary changed", {{0, 0, 1024, 768, true}, {-1280, 0, 1280, 800, false}}, {"-1280,0 1280x800 shown"}, false},
        {"back to one monitor", {kPrimary}, {}, false},
        {"nothing changed", {kPrimary, kRight}, {"1280,0 1024x768 shown"}, true},
    };
    for (const Change& c : changes) {
        Start({kPrimary, kRight});
        saver->Show();
        bool firstGone = false;
        new GoneWatch(covers->Cover(0), firstGone);
        platform::testing::SetMonitors(c.monitors);
        EXPECT_EQ(Layout(), c.layout) << c.what;
        EXPECT_EQ(!firstGone, c.keepsFirstCover) << c.what;
        delete covers;
        delete saver;
        covers = nullptr;
        saver = nullptr;
    }
}

TEST_F(SaverCoversTest, GoingLeavesTheSaverAndTheScreenAsTheyWere) {
    Start({kPrimary, kRight});
    delete covers;
    covers = nullptr;
    EXPECT_FALSE(Screen->OnDisplayChange);
    saver->Show();
    EXPECT_EQ(saver->log, std::vector<std::string>{"show"});
    platform::testing::SetMonitors({kPrimary, kRight, kAbove});  // no cover, no crash
}

std::vector<std::uint32_t> PixelsOf(TImage* image) {
    TBitmap* bitmap = image->Picture()->Bitmap();
    std::vector<std::uint32_t> all;
    for (int r = 0; r < bitmap->Height(); ++r) {
        const auto* row = static_cast<const std::uint32_t*>(bitmap->ScanLine(r));
        all.insert(all.end(), row, row + bitmap->Width());
    }
    return all;
}

// The saver's engine and pause, as the saver window makes them, on small monitors.
class AnimatedCoversTest : public SaverCoversTest {
protected:
    void Start(const std::vector<TMonitor>& monitors) {
        platform::testing::SetMonitors(monitors);
        saver = new SaverForm(nullptr);
        saver->SetClientWidth(monitors[0].Width);
        saver->SetClientHeight(monitors[0].Height);
        engine = std::make_unique<TCorvane>(saver->Image1, true, TCorvane::SettingsSource::Caller);
        engine->ResizeBitmap();
        pause = std::make_unique<TFramePause>(engine->Timer(), saver);
        TCorvane* shared = engine.get();
        covers = new TSaverCovers(nullptr, saver, saver->Image1, pause.get(),
                                  {[shared](const std::vector<TImage*>& images) { shared->RenderFrame(images); },
                                   FitBitmapToImage});
        saver->Show();
    }
    void TearDown() override {
        delete covers;
        covers = nullptr;
        pause.reset();
        delete engine->Timer();
        engine.reset();
        SaverCoversTest::TearDown();
    }
    // Frame n of the animation at a size, from the same engine into an image of its own.
    std::vector<std::uint32_t> FrameAt(int n, int width, int height) {
        TImage image(nullptr);
        image.SetBounds(0, 0, width, height);
        FitBitmapToImage(&image);
        corvane::SeekAnimationState(corvane::AnimationStateAtFrame(n));
        engine->RenderFrame({&image});
        return PixelsOf(&image);
    }
    // Each monitor's picture against frame n at its size: what differs.
    std::vector<std::string> Mismatches(int n) {
        std::vector<std::pair<std::string, TImage*>> shown{{"primary", saver->Image1}};
        for (int i = 0; i < covers->CoverCount(); ++i)
            shown.emplace_back("cover " + std::to_string(i), covers->Cover(i)->Image1);
        std::vector<std::string> out;
        for (auto& [what, image] : shown) {
            const TBitmap* b = image->Picture()->Bitmap();
            if (b->Width() != image->Width() || b->Height() != image->Height())
                out.push_back(what + ": bitmap " + std::to_string(b->Width()) + "x" + std::to_string(b->Height()));
            else if (PixelsOf(image) != FrameAt(n, image->Width(), image->Height()))
                out.push_back(what + ": not frame " + std::to_string(n));
        }
        return out;
    }
    std::unique_ptr<TCorvane> engine;
    std::unique_ptr<TFramePause> pause;
};

TEST_F(AnimatedCoversTest, EachTickRendersOneStateIntoEveryMonitorAtItsSizeAndAdvancesItOnce) {
    const TMonitor primary{0, 0, 64, 40, true};
    const TMonitor right{64, 0, 48, 36, false};
    Start({primary, right, {-30, 8, 30, 20, false}});
    ASSERT_EQ(covers->CoverCount(), 2);
    for (const char* when : {"at start", "after the monitor on the right grew", "monitor added"}) {
        corvane::SeekAnimationState(corvane::AnimationStateAtFrame(40));
        engine->Timer()->Tick();
        EXPECT_EQ(corvane::CurrentAnimationState().phase, corvane::AnimationStateAtFrame(41).phase) << when;
        EXPECT_EQ(Mismatches(40), std::vector<std::string>{}) << when;
        if (std::string(when) == "at start")
            platform::testing::SetMonitors({primary, {64, 0, 56, 44, false}, {-30, 8, 30, 20, false}});
        else
            platform::testing::SetMonitors({primary, {64, 0, 56, 44, false}, {-30, 8, 30, 20, false},
                                            {0, 40, 20, 12, false}});
    }
    // Unseen, the saver renders nowhere and the animation stays.
    platform::testing::SetFormUnseen(saver, platform::testing::Unseen::Covered);
    corvane::SeekAnimationState(corvane::AnimationStateAtFrame(7));
    engine->Timer()->Tick();
    EXPECT_EQ(corvane::CurrentAnimationState().phase, corvane::AnimationStateAtFrame(7).phase);
    platform::testing::SetFormUnseen(saver, platform::testing::Unseen::None);
}

TEST_F(AnimatedCoversTest, GoingGivesTheTimerBackToTheSaversOwnFrame) {
    Start({{0, 0, 64, 40, true}, {64, 0, 48, 36, false}});
    delete covers;
    covers = nullptr;
    const std::vector<std::uint32_t> before = PixelsOf(saver->Image1);
    corvane::SeekAnimationState(corvane::AnimationStateAtFrame(40));
    engine->Timer()->Tick();
    EXPECT_EQ(corvane::CurrentAnimationState().phase, corvane::AnimationStateAtFrame(41).phase);
    EXPECT_NE(PixelsOf(saver->Image1), before);
}

}  // namespace
