// The X11 backend's watch of the display's power, with a server whose DPMS
// state the test sets (this file's own DpmsAvailable and ReadDpms take the
// place of the ones in the backend's archive): standby, suspend and off are
// reported as off, the loop's timer delivers each change to the screen's
// event, and nothing is asked while nobody listens. No Xlib here.
#include <gtest/gtest.h>

#include <chrono>

#include "common/backend.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "x11/dpms_query.h"

namespace {

using platform::x11::DpmsLevel;
using platform::x11::DpmsState;

struct FakeServer {
    bool available = true;
    bool answers = true;
    DpmsState state{true, DpmsLevel::On};
    int reads = 0;
} server;

}  // namespace

bool platform::x11::DpmsAvailable() { return server.available; }

bool platform::x11::ReadDpms(DpmsState& state) {
    ++server.reads;
    if (!server.answers) return false;
    state = server.state;
    return true;
}

namespace {

// Runs the loop (it sleeps until its next timer; one of the test's own wakes
// it every 100 ms) until `done` or `seconds` passed.
template <class Condition>
bool RunLoopUntil(Condition done, double seconds) {
    TTimer wake(nullptr);
    wake.SetInterval(100);
    wake.SetOnTimer([](TObject*) {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        platform::backend::HandleMessage();
    }
    return true;
}

TEST(X11DisplayPower, EveryLevelButOnIsOffWhilePowerIsManaged) {
    struct Case {
        DpmsState state;
        bool shows;
    };
    const Case cases[] = {
        {{true, DpmsLevel::On}, true},       {{true, DpmsLevel::Standby}, false},
        {{true, DpmsLevel::Suspend}, false}, {{true, DpmsLevel::Off}, false},
        {{false, DpmsLevel::On}, true},      {{false, DpmsLevel::Off}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::x11::DisplayShows(c.state), c.shows)
            << "enabled " << c.state.enabled << ", level " << static_cast<int>(c.state.level);
}

TEST(X11DisplayPower, WithoutDpmsNothingIsWatchedOrAsked) {
    server = FakeServer{};
    server.available = false;
    EXPECT_STREQ(platform::backend::WatchDisplayPower(), "none");
    int changes = 0;
    Screen->OnDisplayPowerChange = [&](TObject*) { ++changes; };
    server.state.level = DpmsLevel::Off;
    RunLoopUntil([] { return false; }, 1.3);
    EXPECT_EQ(server.reads, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(Screen->DisplayOn());
    Screen->OnDisplayPowerChange = nullptr;
}

TEST(X11DisplayPower, TheLoopDeliversEachChangeWhileSomeoneListens) {
    server = FakeServer{};
    server.state.level = DpmsLevel::Standby;  // already off when the program starts
    ASSERT_STREQ(platform::backend::WatchDisplayPower(), "DPMS");
    EXPECT_FALSE(Screen->DisplayOn()) << "the state at the start was not taken";

    // Nobody listens: the timer asks the server nothing.
    const int readsAtStart = server.reads;
    server.state.level = DpmsLevel::On;
    RunLoopUntil([] { return false; }, 1.3);
    EXPECT_EQ(server.reads, readsAtStart) << "asked while nobody listens";

    bool lastSeen = false;
    int changes = 0;
    Screen->OnDisplayPowerChange = [&](TObject*) {
        ++changes;
        lastSeen = Screen->DisplayOn();
    };
    EXPECT_TRUE(RunLoopUntil([&] { return changes == 1; }, 3.0)) << "on was not delivered";
    EXPECT_TRUE(lastSeen);

    // No answer (a server error): the last report stands.
    server.answers = false;
    server.state.level = DpmsLevel::Off;
    const int readsBefore = server.reads;
    RunLoopUntil([&] { return server.reads > readsBefore; }, 3.0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Screen->DisplayOn());

    server.answers = true;
    EXPECT_TRUE(RunLoopUntil([&] { return changes == 2; }, 3.0)) << "off was not delivered";
    EXPECT_FALSE(lastSeen);
    server.state.level = DpmsLevel::On;
    EXPECT_TRUE(RunLoopUntil([&] { return changes == 3; }, 3.0)) << "on again was not delivered";
    EXPECT_TRUE(lastSeen);

    // Stopped (the application's teardown): no more questions.
    platform::backend::StopDisplayPower();
    Screen->OnDisplayPowerChange = nullptr;
    const int readsAtStop = server.reads;
    RunLoopUntil([] { return false; }, 1.3);
    EXPECT_EQ(server.reads, readsAtStop);
}

}  // namespace
