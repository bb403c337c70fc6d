// The Wayland backend against a real compositor (headless sway, started by
// in_sway.py with a plain output and a turned one of scale 2, a keyboard and
// a pointer on its seat): the outputs as sway describes them, the physical
// size its configures give each kind of surface, and the input that reaches a
// saver and a window. Sees the backend's internal headers; no engine, no program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/backend.h"
#include "platform/Application.h"
#include "platform/ExtCtrls.h"
#include "platform/OutputSurfaces.h"
#include "wayland/hub.h"

namespace {

namespace wl = platform::wayland;
using platform::SurfacePlan;
using platform::SurfaceRole;

// The runner's outputs: HEADLESS-1 640x400 at scale 1; HEADLESS-2 1280x800
// at scale 2, turned by 90 degrees.
struct Expected {
    int logicalWidth, logicalHeight;
};
const std::map<String, Expected> kOutputs = {{"HEADLESS-1", {640, 400}}, {"HEADLESS-2", {400, 640}}};

// Lets the compositor's events in until `done` holds, for at most five seconds.
bool Pump(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (wl_display_roundtrip(wl::Wl().display) < 0) return false;
        platform::backend::ProcessMessages();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A command of the bench (wtype, swaymsg): true when it ran and succeeded.
bool RunCommand(const std::string& command) {
    return std::system(("timeout 20 " + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::uint32_t OutputId(const String& name) {
    for (const auto& o : platform::Outputs())
        if (o.name == name) return o.id;
    return 0;
}

// A form whose surface shows a black frame of its size, committed by the
// loop's round (a surface with no buffer is not shown, and takes no input).
class Surface : public TForm {
public:
    explicit Surface(const SurfacePlan& plan) : TForm(nullptr, "TBackendSurface") {
        platform::PlanSurface(this, plan);
        SetClientWidth(320);
        SetClientHeight(200);
        SetCaption("backend test");
        Image = new TImage(this);
        Image->SetParent(this);
        Image->SetAlign(alClient);
        OnResize = [this](TObject*) {
            Image->Picture()->Bitmap()->SetSize(Image->Width(), Image->Height());
            Image->Picture()->Bitmap()->SetPixelFormat(pf32bit);
            Image->Invalidate();
        };
        Handle();
        FinishConstruction();
        Show();
    }
    ~Surface() override = default;
    TImage* Image;
    static void Destroy(Surface* s) {
        s->BeforeDestruction();
        delete s;
        wl_display_roundtrip(wl::Wl().display);
    }
};

class WaylandBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite() { wl::OpenDisplay(); }
};

TEST_F(WaylandBackend, OutputsComeWithTheirNamesAndTurnedLogicalSizes) {
    const auto outputs = platform::Outputs();
    ASSERT_EQ(outputs.size(), kOutputs.size());
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.name);
        const auto expected = kOutputs.find(o.name);
        ASSERT_NE(expected, kOutputs.end()) << "an output named " << o.name;
        int width = 0, height = 0;
        ASSERT_TRUE(wl::OutputLogicalSize(wl::FindOutput(o.id), width, height));
        EXPECT_EQ(width, expected->second.logicalWidth);
        EXPECT_EQ(height, expected->second.logicalHeight);
    }
}

TEST_F(WaylandBackend, SaversAndBackgroundsTakeTheirOutputsPhysicalSize) {
    struct Case {
        SurfaceRole role;
        const char* output;
        int width, height;  // physical pixels
    };
    for (const Case& c : {Case{SurfaceRole::Background, "HEADLESS-1", 640, 400},
                          Case{SurfaceRole::Background, "HEADLESS-2", 800, 1280},
                          Case{SurfaceRole::Saver, "HEADLESS-2", 800, 1280}}) {
        SCOPED_TRACE(c.output);
        SurfacePlan plan;
        plan.role = c.role;
        plan.output = OutputId(c.output);
        ASSERT_NE(plan.output, 0u);
        auto* s = new Surface(plan);
        EXPECT_TRUE(Pump([&] { return s->ClientWidth() == c.width && s->ClientHeight() == c.height; }))
            << "the surface is " << s->ClientWidth() << "x" << s->ClientHeight();
        Surface::Destroy(s);
    }
}

TEST_F(WaylandBackend, EveryInputOnASaverReachesItsHandler) {
    std::vector<platform::InputKind> heard;
    platform::OnSaverInput([&](platform::InputKind kind) { heard.push_back(kind); });
    SurfacePlan plan;
    plan.role = SurfaceRole::Saver;
    plan.output = OutputId("HEADLESS-1");
    auto* s = new Surface(plan);
    ASSERT_TRUE(Pump([&] { return s->ClientWidth() == 640; }));
    const auto heardOf = [&](platform::InputKind kind) {
        return Pump([&] { return std::find(heard.begin(), heard.end(), kind) != heard.end(); });
    };
    ASSERT_TRUE(RunCommand("wtype -k space"));
    EXPECT_TRUE(heardOf(platform::InputKind::Key));
    // The pointer put over the saver, then moved and pressed there.
    ASSERT_TRUE(RunCommand("swaymsg 'seat - cursor set 100 100'"));
    ASSERT_TRUE(RunCommand("swaymsg 'seat - cursor move 5 5'"));
    EXPECT_TRUE(heardOf(platform::InputKind::Motion));
    ASSERT_TRUE(RunCommand("swaymsg 'seat seat0 cursor press button1'"));
    ASSERT_TRUE(RunCommand("swaymsg 'seat seat0 cursor release button1'"));
    EXPECT_TRUE(heardOf(platform::InputKind::Button));
    platform::OnSaverInput(nullptr);
    Surface::Destroy(s);
}

TEST_F(WaylandBackend, AWindowHearsItsKeysAsVirtualKeys) {
    SurfacePlan plan;
    plan.role = SurfaceRole::Window;
    auto* s = new Surface(plan);
    std::vector<std::uint16_t> keys;
    s->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { keys.push_back(key); };
    // Shown and focused: sway finds it by its app id.
    ASSERT_TRUE(Pump([&] { return RunCommand("swaymsg '[app_id=corvane] focus'"); }));
    struct Case {
        const char* name;
        std::uint16_t key;
    };
    for (const Case& c : {Case{"q", 'Q'}, Case{"Escape", 0x1B}, Case{"7", '7'}}) {
        SCOPED_TRACE(c.name);
        keys.clear();
        ASSERT_TRUE(RunCommand(std::string("wtype -k ") + c.name));
        EXPECT_TRUE(Pump([&] { return !keys.empty(); }));
        EXPECT_EQ(keys, std::vector<std::uint16_t>{c.key});
    }
    Surface::Destroy(s);
}

}  // namespace
