// The portable life of a form: the create event inside construction (a
// failure there shown, construction going on), Close on the main form, and the
// teardown order at exit. Runs natively (no windows) and under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/Timer.h"

namespace {

std::vector<std::string> events;
bool failNextCreate = false;

// A form whose create handler makes a timer owned by the application, as the
// engine does, and whose handlers log what they find.
class LoggingForm : public TForm {
public:
    explicit LoggingForm(TComponent* owner) : TForm(owner, "LoggingForm") {
        const bool failCreate = failNextCreate;
        Image1 = new TImage(this);
        Image1->SetParent(this);
        Image1->SetAlign(alClient);
        OnCreate = [this, failCreate](TObject*) {
            events.push_back("create");
            timer = new TTimer(Application);
            timer->SetEnabled(false);
            if (failCreate) throw EConvertError("create failed");
            events.push_back("create done");
        };
        OnDestroy = [this](TObject*) {
            // The timer made in the create handler is gone; the image is not.
            events.push_back(std::string("destroy, visible ") + (Visible() ? "1" : "0") + ", image " +
                             (ControlCount() == 1 ? "1" : "0"));
        };
        OnResize = [this](TObject*) {
            events.push_back("resize " + std::to_string(Image1->Width()) + "x" + std::to_string(Image1->Height()));
        };
        OnShow = [](TObject*) { events.push_back("show"); };
        FinishConstruction();
        events.push_back("constructed");
    }
    ~LoggingForm() override { events.push_back("form deleted"); }
    TImage* Image1;
    TTimer* timer = nullptr;
};

class LoggingTimerWatch : public TComponent {
public:
    using TComponent::TComponent;
    ~LoggingTimerWatch() override { events.push_back("watch deleted"); }
};

// Each test runs against an application object of its own.
struct FormsTest : ::testing::Test {
    TApplication own;
    TApplication* saved = nullptr;
    std::vector<std::string> shown;
    void SetUp() override {
        events.clear();
        saved = Application;
        Application = &own;
        own.SetTitle("Corvane XE");
        own.OnException = [this](TObject*, const Exception& e) { shown.push_back(e.Message()); };
    }
    void TearDown() override {
        own.Shutdown();
        Application = saved;
    }
};

TEST_F(FormsTest, CreateFailureIsShownAndConstructionGoesOn) {
    for (bool fail : {false, true}) {
        events.clear();
        shown.clear();
        LoggingForm* form = nullptr;
        failNextCreate = fail;
        Application->CreateForm(form);
        failNextCreate = false;
        ASSERT_NE(form, nullptr);
        const std::vector<std::string> expected =
            fail ? std::vector<std::string>{"create", "constructed"}
                 : std::vector<std::string>{"create", "create done", "constructed"};
        EXPECT_EQ(events, expected) << fail;
        EXPECT_EQ(shown, fail ? std::vector<std::string>{"create failed"} : std::vector<std::string>{}) << fail;
    }
    // The first form created stays the main form.
    EXPECT_EQ(Application->MainForm(), Application->Component(0));
}

TEST_F(FormsTest, CloseOnTheMainFormOnlyTerminates) {
    LoggingForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    events.clear();
    form->Close();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(form->Visible());
    form->Close();  // again: still nothing destroyed
    EXPECT_EQ(events, std::vector<std::string>{});
    EXPECT_EQ(Application->ComponentCount(), 2);  // the form and its timer
}

TEST_F(FormsTest, TeardownDestroysNewestFirstAndHidesBeforeDestroyEvent) {
    auto* watch = new LoggingTimerWatch(Application);  // older than the form
    (void)watch;
    LoggingForm* form = nullptr;
    Application->CreateForm(form);
    form->SetClientWidth(40);
    form->Show();
    TTimer* timer = form->timer;
    ASSERT_NE(timer, nullptr);
    // Newest first: the timer made inside the create handler comes last.
    ASSERT_EQ(Application->ComponentCount(), 3);
    EXPECT_EQ(Application->Component(2), timer);
    events.clear();
    Application->Shutdown();
    EXPECT_EQ(events, (std::vector<std::string>{"destroy, visible 0, image 1", "form deleted", "watch deleted"}));
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->Shutdown();  // once only
    EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(FormsTest, ResizeAlignsTheImageFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "sizes come from the window system here (the end-to-end tests see them)";
#endif
    LoggingForm* form = nullptr;
    Application->CreateForm(form);
    events.clear();
    form->SetClientWidth(120);
    form->SetClientHeight(80);
    EXPECT_EQ(events, (std::vector<std::string>{"resize 120x0", "resize 120x80"}));
}

}  // namespace
