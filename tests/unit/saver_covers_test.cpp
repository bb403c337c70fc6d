// The covers of the full-screen saver on the headless backend, whose monitors
// the test sets: one black, borderless, topmost cover over each monitor but
// the primary, shown with the saver, following the monitors, passing input on
// to the saver, gone with their component. Native only (the headless monitors).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../saver/SaverCovers.h"
#include "platform/testing/Monitors.h"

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

}  // namespace
