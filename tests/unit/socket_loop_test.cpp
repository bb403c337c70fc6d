// The POSIX loop of the backends that wait on one connection, with no window
// system: its timers, the signal pipe and the exit codes of a signal before
// the loop runs, and the wait for a connection that can take requests again.
// POSIX only; linked with the X11 backend, whose loop it is too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/Timer.h"
#include "posix/socket_loop.h"

namespace {

using platform::posix::Clock;
using namespace std::chrono_literals;

// A timer of the application with a tick that counts, armed at `interval` ms.
struct CountingTimer {
    explicit CountingTimer(unsigned interval) : timer(new TTimer(Application)) {
        timer->SetInterval(interval);
        timer->SetOnTimer([this](TObject*) {
            ++ticks;
            if (onTick) onTick();
        });
        timer->SetEnabled(true);
    }
    ~CountingTimer() { delete timer; }
    TTimer* timer;
    int ticks = 0;
    std::function<void()> onTick;
};

TEST(SocketLoopTimers, DueOnceEachLateOnesNotRepeated) {
    EXPECT_EQ(platform::posix::NextTimerDue(), Clock::time_point::max());
    const auto start = Clock::now();
    CountingTimer fast(10), slow(1000);
    EXPECT_GE(platform::posix::NextTimerDue(), start + 10ms);
    EXPECT_LE(platform::posix::NextTimerDue(), Clock::now() + 10ms);

    platform::posix::FireDueTimers();  // nothing is due yet
    EXPECT_EQ(fast.ticks + slow.ticks, 0);

    // Ten periods late: one tick, and the next one period from now, not at once.
    std::this_thread::sleep_for(100ms);
    platform::posix::FireDueTimers();
    const auto fired = Clock::now();
    EXPECT_EQ(fast.ticks, 1);
    EXPECT_EQ(slow.ticks, 0);
    EXPECT_GT(platform::posix::NextTimerDue(), fired);
    platform::posix::FireDueTimers();
    EXPECT_EQ(fast.ticks, 1);

    // Disarmed, it neither ticks nor sets the next deadline.
    fast.timer->SetEnabled(false);
    std::this_thread::sleep_for(20ms);
    platform::posix::FireDueTimers();
    EXPECT_EQ(fast.ticks, 1);
    EXPECT_GT(platform::posix::NextTimerDue(), Clock::now() + 500ms);
}

TEST(SocketLoopTimers, TimerDeletedByAnEarlierTickOfTheSameRoundDoesNotTick) {
    auto* first = new CountingTimer(5);
    auto* second = new CountingTimer(5);
    first->onTick = [&]() {
        delete second;
        second = nullptr;
    };
    second->onTick = [&]() {
        delete first;
        first = nullptr;
    };
    std::this_thread::sleep_for(20ms);
    platform::posix::FireDueTimers();
    // Exactly one of them ticked and took the other with it.
    ASSERT_TRUE((first == nullptr) != (second == nullptr));
    CountingTimer* left = first ? first : second;
    EXPECT_EQ(left->ticks, 1);
    delete left;
}

bool SignalledOnly() { return platform::posix::Signalled(); }

TEST(SocketLoopSignals, ASignalInTheLoopWakesTheWaitAndEndsTheApplication) {
    platform::posix::CatchEndingSignals(false);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // Without a signal the wait lasts until its deadline, and nothing is asked to end.
        auto wake = Clock::now() + 30ms;
        EXPECT_FALSE(platform::posix::WaitForInput(-1, wake));
        EXPECT_GE(Clock::now(), wake);
        EXPECT_FALSE(platform::posix::EndRequested(SignalledOnly));

        ASSERT_EQ(::raise(sig), 0);  // noted, not the end of the process
        EXPECT_TRUE(platform::posix::Signalled());
        wake = Clock::now() + 10s;
        EXPECT_FALSE(platform::posix::WaitForInput(-1, wake));
        EXPECT_LT(Clock::now(), wake) << "the signal did not wake the wait";
        EXPECT_TRUE(platform::posix::EndRequested(SignalledOnly));
        EXPECT_TRUE(platform::posix::QuitPosted());
        // The pipe was emptied: the next wait sleeps again.
        wake = Clock::now() + 30ms;
        platform::posix::WaitForInput(-1, wake);
        EXPECT_GE(Clock::now(), wake);
        platform::posix::ReleaseEndingSignals();
        EXPECT_FALSE(platform::posix::Signalled());
        EXPECT_FALSE(platform::posix::QuitPosted());
        platform::posix::CatchEndingSignals(false);
    }
    platform::posix::ReleaseEndingSignals();
}

// Before the loop runs a signal ends the process at once: with 0 while the
// window system is reached, with 1 once it could not be; once the loop runs
// it is only noted (the process goes on to its own exit, here 7).
void SignalBeforeTheLoop(bool connectionFailed, bool loopRuns, int sig) {
    platform::posix::CatchEndingSignals(true);
    if (connectionFailed) platform::posix::ConnectionFailed();
    if (loopRuns) platform::posix::SignalsEndTheLoop();
    ::raise(sig);
    std::_Exit(platform::posix::Signalled() ? 7 : 9);
}

TEST(SocketLoopSignalsDeathTest, BeforeTheLoopASignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        bool connectionFailed, loopRuns;
        int exitCode;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 7}, Case{true, true, 7}}) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::to_string(sig) + (c.connectionFailed ? " after a failed connection" : "") +
                         (c.loopRuns ? " in the loop" : " before the loop"));
            EXPECT_EXIT(SignalBeforeTheLoop(c.connectionFailed, c.loopRuns, sig), ::testing::ExitedWithCode(c.exitCode),
                        "");
        }
    }
}

TEST(SocketLoopWait, RequestsWaitingToBeSentWakeItWhenTheConnectionTakesThemAgain) {
    platform::posix::CatchEndingSignals(false);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    // Our end full: the peer reads nothing.
    const std::vector<char> block(65536, 'x');
    while (::write(pair[0], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);

    // Still full: whether or not it waits to write, it sleeps to its deadline.
    for (bool untilWritable : {false, true}) {
        const auto wake = Clock::now() + 30ms;
        EXPECT_FALSE(platform::posix::WaitForInput(pair[0], wake, untilWritable));
        EXPECT_GE(Clock::now(), wake);
    }
    // The peer reads everything: a wait for writing wakes, one for reading sleeps on.
    std::vector<char> sink(block.size());
    while (::read(pair[1], sink.data(), sink.size()) > 0) {
    }
    auto wake = Clock::now() + 10s;
    EXPECT_FALSE(platform::posix::WaitForInput(pair[0], wake, true));
    EXPECT_LT(Clock::now(), wake) << "a connection that takes requests again did not wake the wait";
    wake = Clock::now() + 30ms;
    EXPECT_FALSE(platform::posix::WaitForInput(pair[0], wake, false));
    EXPECT_GE(Clock::now(), wake);
    // Input, and the peer hanging up, are reported as readable.
    ASSERT_EQ(::write(pair[1], "e", 1), 1);
    EXPECT_TRUE(platform::posix::WaitForInput(pair[0], Clock::now() + 10s, false));
    ::close(pair[1]);
    EXPECT_TRUE(platform::posix::WaitForInput(pair[0], Clock::now() + 10s, false));
    ::close(pair[0]);
    platform::posix::ReleaseEndingSignals();
}

}  // namespace
