// The Windows backend's reports of what can be seen, in process: the display's
// power as the system delivers it (WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE
// and a setting block, sent to the backend's report window) turned into
// Screen->DisplayOn and its event, a frame pause that follows it, and a form
// in another program's window that cannot be seen, whose pause sleeps until
// the system repaints it in view again (or, where that watch cannot be had, is
// looked at once a second). Win32 backend only.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "../../saver/FramePause.h"
#include "TCorvane.h"
#include "foreign_host.h"
#include "common/backend.h"
#include "message_pump.h"
#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/SeenWatch.h"
#include "platform/testing/Faults.h"

namespace {

HWND ReportWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, L"TDisplayPowerWindow", nullptr); }

std::string TextOf(HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A setting block as the system sends it; `length` is the length it claims.
LRESULT Deliver(HWND window, const GUID& setting, DWORD value, DWORD length = sizeof(DWORD),
                WPARAM kind = PBT_POWERSETTINGCHANGE) {
    alignas(POWERBROADCAST_SETTING) unsigned char block[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    auto* header = reinterpret_cast<POWERBROADCAST_SETTING*>(block);
    header->PowerSetting = setting;
    header->DataLength = length;
    std::memcpy(header->Data, &value, sizeof value);
    return SendMessageW(window, WM_POWERBROADCAST, kind, reinterpret_cast<LPARAM>(block));
}

// Listens to the screen's power event for the life of a test.
struct PowerEvents {
    int count = 0;
    PowerEvents() { Screen->OnDisplayPowerChange = [this](TObject*) { ++count; }; }
    ~PowerEvents() { Screen->OnDisplayPowerChange = nullptr; }
};

struct Watching : ::testing::Test {
    HWND window = nullptr;
    void SetUp() override {
        const std::string source = platform::backend::WatchDisplayPower();
        window = ReportWindow();
        ASSERT_NE(window, nullptr) << "no report window; source " << source;
        EXPECT_TRUE(source == "console display state" || source == "monitor power") << source;
        EXPECT_EQ(TextOf(window), source) << "the window names what it receives";
    }
    void TearDown() override {
        Screen->DisplayPowerReported(true);
        platform::backend::StopDisplayPower();
    }
};

TEST_F(Watching, EverySettingBlockOfTheDisplayChangesTheScreenAndOthersChangeNothing) {
    PowerEvents events;
    ASSERT_TRUE(Screen->DisplayOn());
    const struct {
        const char* what;
        const GUID& setting;
        DWORD value;
        DWORD length;
        bool on;      // Screen->DisplayOn afterwards
        bool change;  // whether OnDisplayPowerChange ran
    } reports[] = {
        {"console display off", GUID_CONSOLE_DISPLAY_STATE, 0, 4, false, true},
        {"console display on", GUID_CONSOLE_DISPLAY_STATE, 1, 4, true, true},
        {"console display off again", GUID_CONSOLE_DISPLAY_STATE, 0, 4, false, true},
        {"console display dimmed", GUID_CONSOLE_DISPLAY_STATE, 2, 4, true, true},
        {"monitor power off", GUID_MONITOR_POWER_ON, 0, 4, false, true},
        {"monitor power off repeated", GUID_MONITOR_POWER_ON, 0, 4, false, false},
        {"another setting (power source)", GUID_ACDC_POWER_SOURCE, 1, 4, false, false},
        {"console display on, block too short", GUID_CONSOLE_DISPLAY_STATE, 1, 2, false, false},
        {"console display on, block without data", GUID_CONSOLE_DISPLAY_STATE, 1, 0, false, false},
        {"monitor power on", GUID_MONITOR_POWER_ON, 1, 4, true, true},
        {"another setting (power source) while on", GUID_ACDC_POWER_SOURCE, 0, 4, true, false},
    };
    for (const auto& r : reports) {
        const int before = events.count;
        EXPECT_EQ(Deliver(window, r.setting, r.value, r.length), TRUE) << r.what << ": reports are answered TRUE";
        EXPECT_EQ(Screen->DisplayOn(), r.on) << r.what;
        EXPECT_EQ(events.count - before, r.change ? 1 : 0) << r.what;
    }

    // A power notice of another kind is left to the system, whatever it carries.
    Deliver(window, GUID_CONSOLE_DISPLAY_STATE, 0, 4, PBT_APMRESUMEAUTOMATIC);
    EXPECT_TRUE(Screen->DisplayOn());
}

TEST_F(Watching, StoppingDestroysTheWindowAndWatchingAgainWorks) {
    platform::backend::StopDisplayPower();
    EXPECT_EQ(ReportWindow(), nullptr);
    platform::backend::StopDisplayPower();  // twice: nothing left to stop

    const std::string again = platform::backend::WatchDisplayPower();
    EXPECT_NE(again, "none");
    EXPECT_EQ(platform::backend::WatchDisplayPower(), again) << "one window, however often asked";
    window = ReportWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, window, L"TDisplayPowerWindow", nullptr), nullptr);
    Deliver(window, GUID_CONSOLE_DISPLAY_STATE, 0);
    EXPECT_FALSE(Screen->DisplayOn());
}

// A form showing an engine's frames, with its keys counted.
struct EngineForm : TForm {
    explicit EngineForm(TWindowHandle parent = nullptr) : TForm(nullptr, "TEngineForm") {
        SetBorderStyle(bsNone);
        SetClientWidth(64);
        SetClientHeight(48);
        Image1 = new TImage(this);
        Image1->SetParent(this);
        Image1->SetAlign(alClient);
        OnKeyDown = [this](TObject*, std::uint16_t&, TShiftState) { ++keys; };
        if (parent) SetParentWindow(parent);
        FinishConstruction();
    }
    TImage* Image1;
    int keys = 0;
};

TEST_F(Watching, TheSystemsReportsPauseAFormsFramesAndItsKeysStillArrive) {
    EngineForm form;
    form.Show();
    TCorvane engine(form.Image1, true, TCorvane::SettingsSource::Caller);
    TFramePause pause(engine.Timer(), &form);
    ASSERT_FALSE(pause.Paused());

    Deliver(window, GUID_CONSOLE_DISPLAY_STATE, 0);
    EXPECT_TRUE(pause.Paused());
    EXPECT_FALSE(engine.Timer()->Enabled()) << "display off: nothing at all runs";
    // Input still reaches a paused form (the saver closes on it).
    SendMessageW(static_cast<HWND>(form.Handle()), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(form.keys, 1);

    Deliver(window, GUID_MONITOR_POWER_ON, 1);
    EXPECT_FALSE(pause.Paused());
    EXPECT_TRUE(engine.Timer()->Enabled());
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A top-level window holding a host, as the settings dialog holds the
// preview pane; both shown, both destroyed at the end.
struct HostWindows {
    HWND top = nullptr;
    HWND host = nullptr;
    HostWindows() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TTestHost";
        RegisterClassW(&wc);
        top = CreateWindowExW(0, L"TTestHost", L"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                              nullptr, wc.hInstance, nullptr);
        if (top)
            host = CreateWindowExW(0, L"TTestHost", L"host", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10, 200,
                                   150, top, nullptr, wc.hInstance, nullptr);
    }
    ~HostWindows() {
        if (top) DestroyWindow(top);
    }
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;
};

// A preview's form in another program's window: hidden or minimised there, it
// cannot be seen; shown or restored, it can again.
TEST(FormSeenOnWindows, AFormInAHostCannotBeSeenWhileTheHostIsHiddenOrItOrItsTopWindowMinimised) {
    HostWindows windows;
    HWND top = windows.top;
    HWND host = windows.host;
    ASSERT_NE(top, nullptr);
    // The host is a child of a dialog, as the preview pane of the settings is.
    ASSERT_NE(host, nullptr);
    {
        EngineForm form(host);
        form.Show();
        ASSERT_TRUE(form.CanBeSeen());

        const struct {
            const char* what;
            HWND window;
            int away, back;
        } cases[] = {
            {"host hidden", host, SW_HIDE, SW_SHOW},
            {"host minimised", host, SW_MINIMIZE, SW_RESTORE},
            {"top-level window hidden", top, SW_HIDE, SW_SHOW},
            {"top-level window minimised", top, SW_MINIMIZE, SW_RESTORE},
        };
        TCorvane engine(form.Image1, true, TCorvane::SettingsSource::Caller);
        TFramePause pause(engine.Timer(), &form);
        for (const auto& c : cases) {
            ShowWindow(c.window, c.away);
            EXPECT_FALSE(form.CanBeSeen()) << c.what;
            // Unseen, the first tick stops the timer: nothing runs until the
            // system repaints the form, come into view again.
            engine.Timer()->Tick();
            EXPECT_FALSE(engine.Timer()->Enabled()) << c.what;
            PumpUntil([] { return false; }, std::chrono::milliseconds(100));
            EXPECT_FALSE(engine.Timer()->Enabled()) << c.what << ": woken while still unseen";
            ShowWindow(c.window, c.back);
            EXPECT_TRUE(form.CanBeSeen()) << c.what << ", then back";
            EXPECT_TRUE(PumpUntil([&] { return engine.Timer()->Enabled(); }, std::chrono::seconds(5)))
                << c.what << ": the timer did not start again once the form could be seen";
        }
        form.Hide();
        EXPECT_FALSE(form.CanBeSeen()) << "the form's own window hidden";
    }
}

// Where the watch on a hidden form cannot be had, the form is looked at once a
// second instead: while hidden it renders nothing, and shown again it draws
// within about a second and a half, without the system's repaint to wake it.
struct WithoutTheWatch : ::testing::Test {
    void TearDown() override { platform::faults::Reset(); }
};

TEST_F(WithoutTheWatch, AHiddenFormRendersNothingAndDrawsAgainSoonAfterItIsShown) {
    HostWindows windows;
    ASSERT_NE(windows.host, nullptr);
    // Every watch made from here on is without its window: no repaint reaches it.
    platform::faults::FailSeenWatchWindows(0, 1000);
    {
        EngineForm form(windows.host);
        form.Show();
        TCorvane engine(form.Image1, true, TCorvane::SettingsSource::Caller);
        TFramePause pause(engine.Timer(), &form);
        // Frames rendered, counted where the timer keeps ticking after the
        // test (it belongs to the application): held by the counting handler.
        const auto counted = std::make_shared<int>(0);
        const int& frames = *counted;
        pause.SetTick([counted, frame = pause.Tick()](TObject* sender) {
            ++*counted;
            frame(sender);
        });
        ASSERT_TRUE(PumpUntil([&] { return frames > 0; }, std::chrono::seconds(5))) << "no frame while seen";

        const struct {
            const char* what;
            HWND window;
            int away, back;
        } cases[] = {
            {"host hidden", windows.host, SW_HIDE, SW_SHOW},
            {"top-level window minimised", windows.top, SW_MINIMIZE, SW_RESTORE},
        };
        for (const auto& c : cases) {
            ShowWindow(c.window, c.away);
            ASSERT_FALSE(form.CanBeSeen()) << c.what;
            const int before = frames;
            engine.Timer()->Tick();
            EXPECT_FALSE(engine.Timer()->Enabled()) << c.what << ": the unseen tick did not stop the timer";
            EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"TSeenWatchWindow", nullptr), nullptr)
                << c.what << ": the watch has its window after all";
            // Long enough for two looks, each finding the form still hidden.
            PumpUntil([] { return false; }, std::chrono::milliseconds(2200));
            EXPECT_EQ(frames, before) << c.what << ": frames rendered while hidden";
            EXPECT_FALSE(engine.Timer()->Enabled()) << c.what << ": woken while still unseen";

            ShowWindow(c.window, c.back);
            ASSERT_TRUE(form.CanBeSeen()) << c.what << ", then back";
            const auto shown = std::chrono::steady_clock::now();
            // A look comes once a second; the rest is room for a loaded machine (32-bit Wine on qemu).
            const bool drawn = PumpUntil([&] { return frames > before; }, std::chrono::milliseconds(4000));
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - shown);
            EXPECT_TRUE(drawn) << c.what << ": no frame " << waited.count() << " ms after the form was shown again";
        }
    }
}

// A host in another program that ends takes its windows with it, and only
// the wait on its end would say so; where that wait cannot be had, the look
// once a second tells the watcher (within 4 s: a look a second, and room for
// a loaded machine).
TEST_F(WithoutTheWatch, AHostProgramsEndIsNoticedByTheLookWhenTheWaitOnItCannotBeHad) {
    ForeignHost host(CORVANE_HOST_PATH);
    ASSERT_NE(host.Window(), nullptr) << "no host window from " CORVANE_HOST_PATH;
    const HWND hostWindow = host.Window();
    platform::faults::FailProgramWaits(0, 1000);
    EngineForm form(hostWindow);
    form.Show();
    bool gone = false;
    {
        const auto watch = platform::WatchSeen(&form, [&] { gone = gone || !IsWindow(hostWindow); });
        ASSERT_NE(watch, nullptr);
        EXPECT_NE(FindWindowExW(HWND_MESSAGE, nullptr, L"TSeenWatchWindow", nullptr), nullptr)
            << "only the wait was to fail, not the watch's window";
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        ASSERT_FALSE(gone) << "the host is still there";

        host.End();
        ASSERT_FALSE(IsWindow(hostWindow)) << "the host's window outlived its program";
        const auto ended = std::chrono::steady_clock::now();
        const bool noticed = PumpUntil([&] { return gone; }, std::chrono::milliseconds(4000));
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ended);
        EXPECT_TRUE(noticed) << "the host's end not noticed " << waited.count() << " ms after it";
    }
}

}  // namespace
