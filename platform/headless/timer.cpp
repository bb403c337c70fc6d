// Timers and the message loop without a window system: the due timers of a
// thread fire when that thread's loop runs. A tick that falls
// due while its timer is late is not repeated. Waiting for a message sleeps
// until the next timer of the thread falls due or a quit is posted, as
// GetMessage does. Headless backend: POSIX only.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "../common/backend.h"

using Clock = std::chrono::steady_clock;

struct TTimer::Native {
    TTimer* timer;
    std::thread::id owner;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

namespace {
// Timers of every thread; a loop only fires its own thread's. Never freed, so
// components destroyed at process exit can still disarm.
std::vector<TTimer::Native*>& armedTimers = *new std::vector<TTimer::Native*>;
thread_local bool quitPosted = false;
// Wakes a waiting loop when its thread's timers change. Never freed either.
std::mutex& loopMutex = *new std::mutex;
std::condition_variable& loopWake = *new std::condition_variable;
unsigned long timerChanges = 0;  // guarded by loopMutex

void TimersChanged() {
    {
        std::lock_guard<std::mutex> lock(loopMutex);
        ++timerChanges;
    }
    loopWake.notify_all();
}

std::vector<TTimer::Native*> TimersOfThisThread() {
    std::vector<TTimer::Native*> mine;
    for (TTimer::Native* t : armedTimers)
        if (t->owner == std::this_thread::get_id()) mine.push_back(t);
    return mine;
}

// Fires every timer that is due now, once each. Returns whether one fired.
bool FireDueTimers() {
    const auto now = Clock::now();
    std::vector<TTimer*> due;
    for (TTimer::Native* t : TimersOfThisThread()) {
        if (t->due <= now) {
            due.push_back(t->timer);
            t->due = now + t->interval;
        }
    }
    for (TTimer* timer : due) {
        // A handler may have disarmed or destroyed a later timer of this round.
        const bool stillArmed = std::any_of(armedTimers.begin(), armedTimers.end(),
                                            [&](TTimer::Native* t) { return t->timer == timer; });
        if (stillArmed) timer->Tick();
    }
    return !due.empty();
}
}  // namespace

namespace platform::backend {

bool ArmTimer(TTimer* timer, TTimer::Native*& native, unsigned interval) {
    native = new TTimer::Native{timer, std::this_thread::get_id(), std::chrono::milliseconds(interval), Clock::now() + std::chrono::milliseconds(interval)};
    armedTimers.push_back(native);
    TimersChanged();
    return true;
}

void DisarmTimer(TTimer::Native*& native) {
    if (!native) return;
    armedTimers.erase(std::remove(armedTimers.begin(), armedTimers.end(), native), armedTimers.end());
    delete native;
    native = nullptr;
    TimersChanged();
}

void ProcessMessages() { FireDueTimers(); }

void HandleMessage() {
    for (;;) {
        if (quitPosted) return;
        std::unique_lock<std::mutex> lock(loopMutex);
        const unsigned long seen = timerChanges;
        const auto mine = TimersOfThisThread();
        if (mine.empty()) {
            // Nothing can fall due: sleep until this thread's timers change.
            loopWake.wait(lock, [&] { return timerChanges != seen; });
            continue;
        }
        auto next = mine.front()->due;
        for (TTimer::Native* t : mine) next = std::min(next, t->due);
        if (loopWake.wait_until(lock, next, [&] { return timerChanges != seen; })) continue;
        lock.unlock();
        if (FireDueTimers()) return;
    }
}

void PostQuit() { quitPosted = true; }

}  // namespace platform::backend
