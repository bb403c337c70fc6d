// The Windows backend's reports of what can be seen, in process: the display's
// power as the system delivers it (WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE
// and a setting block, sent to the backend's report window) turned into
// Screen->DisplayOn and its event, a frame pause that follows it, and a form
// in another program's window that cannot be seen. Win32 backend only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../saver/FramePause.h"
#include "TCorvane.h"
#include "common/backend.h"
#include "platform/Forms.h"
#include "platform/Screen.h"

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

// A preview's form in another program's window: hidden or minimised there, it
// cannot be seen; shown or restored, it can again.
TEST(FormSeenOnWindows, AFormInAHostCannotBeSeenWhileTheHostIsHiddenOrItOrItsTopWindowMinimised) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TTestHost";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, L"TTestHost", L"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                               nullptr, wc.hInstance, nullptr);
    ASSERT_NE(top, nullptr);
    // The host is a child of a dialog, as the preview pane of the settings is.
    HWND host = CreateWindowExW(0, L"TTestHost", L"host", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10, 200, 150,
                                top, nullptr, wc.hInstance, nullptr);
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
        for (const auto& c : cases) {
            ShowWindow(c.window, c.away);
            EXPECT_FALSE(form.CanBeSeen()) << c.what;
            ShowWindow(c.window, c.back);
            EXPECT_TRUE(form.CanBeSeen()) << c.what << ", then back";
        }
        form.Hide();
        EXPECT_FALSE(form.CanBeSeen()) << "the form's own window hidden";
    }
    DestroyWindow(top);
}

}  // namespace
