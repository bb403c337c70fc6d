// The Wayland backend against a real compositor (headless sway, started by
// in_sway.py with a plain output and a turned one of scale 2, a keyboard and
// a pointer on its seat): the outputs as sway describes them, the physical
// size its configures give each kind of surface, the input that reaches a
// saver and a window, and a window's scale when an output it was on goes and
// another comes. Sees the backend's internal headers; no engine, no program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "wayland/state.h"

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

// Lets the compositor's events in until `done` holds, for at most ten seconds.
bool Pump(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

// The colour (0xRRGGBB) at the middle of an output as sway shows it now,
// from a grim screenshot; -1 when there is none.
long MiddleColour(const std::string& output) {
    FILE* shot = ::popen(("timeout 20 grim -o " + output + " -t ppm - 2>/dev/null").c_str(), "r");
    if (!shot) return -1;
    int width = 0, height = 0, maximum = 0;
    long colour = -1;
    if (std::fscanf(shot, "P6 %d %d %d", &width, &height, &maximum) == 3 && maximum == 255 && width > 0 &&
        height > 0 && std::fgetc(shot) != EOF) {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), shot) == rgb.size()) {
            const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * 3;
            colour = rgb[at] << 16 | rgb[at + 1] << 8 | rgb[at + 2];
        }
    }
    ::pclose(shot);
    return colour;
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

// The backend's own handlers of the registry's events, to call as the
// compositor's events call them.
const wl_registry_listener& RegistryHandlers() {
    return *static_cast<const wl_registry_listener*>(
        wl_proxy_get_listener(reinterpret_cast<wl_proxy*>(wl::Wl().registry)));
}

// Lets every event the compositor has sent by now in.
bool Settle() {
    for (int round = 0; round < 2; ++round)
        if (wl_display_roundtrip(wl::Wl().display) < 0) return false;
    platform::backend::ProcessMessages();
    return true;
}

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

// A fullscreen window that sway shows on the turned output of scale 2 and
// then moves to the plain one, where it is 640x400 at scale 1. After the move
// none of the window's events is let in until the test has done what sway's
// leave must come after: the leave then names an object that is gone.
class WindowMovedOffTheTurnedOutput : public WaylandBackend {
protected:
    static constexpr long kWhite = 0xFFFFFF;  // a new frame's pixels

    void TearDown() override {
        if (window) Surface::Destroy(window);
    }

    // `whileOnIt` runs once the window is on the turned output.
    void ShowThenMove(const std::function<void()>& whileOnIt = [] {}) {
        turned = OutputId("HEADLESS-2");
        ASSERT_NE(turned, 0u);
        ASSERT_TRUE(RunCommand("swaymsg 'focus output HEADLESS-2'"));
        SurfacePlan plan;
        plan.role = SurfaceRole::Window;
        plan.fullscreen = true;
        window = new Surface(plan);
        // 400x640 logical pixels at scale 2.
        ASSERT_TRUE(SizeIs(800, 1280)) << "the window is " << window->ClientWidth() << "x" << window->ClientHeight();
        ASSERT_TRUE(Pump([] { return MiddleColour("HEADLESS-2") == kWhite; }));
        ASSERT_NE(MiddleColour("HEADLESS-1"), kWhite);
        version = wl_output_get_version(wl::FindOutput(turned)->output);
        whileOnIt();
        ASSERT_TRUE(Settle());

        ASSERT_TRUE(RunCommand("swaymsg '[app_id=corvane] move to output HEADLESS-1'"));
        // Sway carries the move out when the window has drawn its new size,
        // or after 200 ms without (it then shows the old frame there); until
        // then it would say the window is on an output bound anew.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (MiddleColour("HEADLESS-1") != kWhite && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(MiddleColour("HEADLESS-1"), kWhite) << "sway did not move the window";
    }

    // The turned output offered by the registry as a new one; its object takes
    // the address freed last (see in_sway.py).
    const wl::OutputRecord* OfferedAgain() {
        RegistryHandlers().global(nullptr, wl::Wl().registry, turned, wl_output_interface.name, version);
        return wl::Backend().outputs.records.back().get();
    }

    // Once the events are in: the window is on the plain output only.
    void ExpectOnThePlainOutputOnly(const wl::OutputRecord* added) {
        EXPECT_TRUE(SizeIs(640, 400)) << "the window is " << window->ClientWidth() << "x" << window->ClientHeight();
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(added->announced);
        ASSERT_EQ(added->scale, 2);
        EXPECT_EQ(window->ClientWidth(), 640);
        EXPECT_EQ(window->ClientHeight(), 400);
    }

    bool SizeIs(int width, int height) {
        return Pump([&] { return window->ClientWidth() == width && window->ClientHeight() == height; });
    }

    Surface* window = nullptr;
    std::uint32_t turned = 0;
    std::uint32_t version = 0;  // of the output's global, as sway offers it
};

void NoteOtherAddress(bool same) {
    if (!same) std::printf("note: the new output's object has another address than the one gone\n");
}

// A compositor may take an output away before it tells the windows on it that
// they left it, or never tell them. The window forgets the output all the
// same: an output that comes next, whose object may be given the removed
// one's address, is not one the window is on.
TEST_F(WindowMovedOffTheTurnedOutput, ForgetsAnOutputRemovedBeforeItLeftIt) {
    ASSERT_NO_FATAL_FAILURE(ShowThenMove());
    const wl_output* removed = wl::FindOutput(turned)->output;
    RegistryHandlers().global_remove(nullptr, wl::Wl().registry, turned);
    ASSERT_EQ(wl::FindOutput(turned), nullptr);
    const wl::OutputRecord* added = OfferedAgain();
    NoteOtherAddress(added->output == removed);
    ExpectOnThePlainOutputOnly(added);
}

// The compositor says a surface entered an output once for every object the
// program has for it, libdecor's own among them. The window keeps none that is
// not the backend's: one that its owner destroys, with the leave that names it
// coming after, would stay, and a new output's object could take its address.
TEST_F(WindowMovedOffTheTurnedOutput, KeepsNoOutputObjectOfAnotherLibrary) {
    wl_output* libraryOwn = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowThenMove([&] {
        libraryOwn = static_cast<wl_output*>(
            wl_registry_bind(wl::Wl().registry, turned, &wl_output_interface, version));
    }));
    const wl_output* gone = libraryOwn;
    // The new output's record is about an output object's size and takes the
    // block freed last: one of its size is freed after the library's object.
    auto* spare = new wl::OutputRecord;
    if (version >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(libraryOwn);
    else wl_output_destroy(libraryOwn);
    delete spare;
    const wl::OutputRecord* added = OfferedAgain();
    NoteOtherAddress(added->output == gone);
    ExpectOnThePlainOutputOnly(added);
}

}  // namespace
