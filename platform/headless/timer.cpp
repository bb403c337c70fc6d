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
// Timers of every thread, guarded by timerMutex; a loop only fires its own
// thread's. Never freed, so components destroyed at process exit can still
// disarm.
std::mutex& timerMutex = *new std::mutex;
std::condition_variable& timersChanged = *new std::condition_variable;  // wakes waiting loops
std::vector<TTimer::Native*>& armedTimers = *new std::vector<TTimer::Native*>;
unsigned long changes = 0;  // arms and disarms so far, guarded by timerMutex
thread_local bool quitPosted = false;

bool IsArmed(TTimer* timer) {
    return std::any_of(armedTimers.begin(), armedTimers.end(), [&](TTimer::Native* t) { return t->timer == timer; });
}

// When this thread's next timer falls due; false when it has none.
bool NextDue(Clock::time_point& next) {
    bool any = false;
    for (TTimer::Native* t : armedTimers) {
        if (t->owner != std::this_thread::get_id()) continue;
        if (!any || t->due < next) next = t->due;
        any = true;
    }
    return any;
}

// Fires every timer of this thread that is due now, once each. Returns
// whether one fired.
bool FireDueTimers() {
    std::vector<TTimer*> due;
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        const auto now = Clock::now();
        for (TTimer::Native* t : armedTimers) {
            if (t->owner == std::this_thread::get_id() && t->due <= now) {
                due.push_back(t->timer);
                t->due = now + t->interval;
            }
        }
    }
    for (TTimer* timer : due) {
        // A handler may have disarmed or destroyed a later timer of this round.
        bool stillArmed;
        {
            std::lock_guard<std::mutex> lock(timerMutex);
            stillArmed = IsArmed(timer);
        }
        if (stillArmed) timer->Tick();
    }
    return !due.empty();
}
}  // namespace

namespace platform::backend {

bool ArmTimer(TTimer* timer, TTimer::Native*& native, unsigned interval) {
    native = new TTimer::Native{timer, std::this_thread::get_id(), std::chrono::milliseconds(interval),
                                Clock::now() + std::chrono::milliseconds(interval)};
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        armedTimers.push_back(native);
        ++changes;
    }
    timersChanged.notify_all();
    return true;
}

void DisarmTimer(TTimer::Native*& native) {
    if (!native) return;
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        armedTimers.erase(std::remove(armedTimers.begin(), armedTimers.end(), native), armedTimers.end());
        ++changes;
    }
    timersChanged.notify_all();
    delete native;
    native = nullptr;
}

void ProcessMessages() { FireDueTimers(); }

void HandleMessage() {
    for (;;) {
        if (quitPosted) return;
        {
            std::unique_lock<std::mutex> lock(timerMutex);
            const unsigned long seen = changes;
            const auto changed = [&] { return changes != seen; };
            Clock::time_point next;
            if (!NextDue(next)) {
                // Nothing can fall due: sleep until the timers change.
                timersChanged.wait(lock, changed);
                continue;
            }
            if (timersChanged.wait_until(lock, next, changed)) continue;
        }
        if (FireDueTimers()) return;
    }
}

void PostQuit() { quitPosted = true; }

}  // namespace platform::backend
