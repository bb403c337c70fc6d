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
#include "state.h"

using Clock = std::chrono::steady_clock;

struct TTimer::Native {
    TTimer* timer;
    std::thread::id owner;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

namespace {
// Each thread's own: its loop returns once a quit is posted on it.
thread_local bool quitPosted = false;

platform::headless::TimerState& Timers() { return platform::headless::Backend().timers; }

// Call with the timers' mutex held.
bool IsArmed(TTimer* timer) {
    const auto& armed = Timers().armed;
    return std::any_of(armed.begin(), armed.end(), [&](TTimer::Native* t) { return t->timer == timer; });
}

// When this thread's next timer falls due; false when it has none. Call with
// the timers' mutex held.
bool NextDue(Clock::time_point& next) {
    bool any = false;
    for (TTimer::Native* t : Timers().armed) {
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
        std::lock_guard<std::mutex> lock(Timers().mutex);
        const auto now = Clock::now();
        for (TTimer::Native* t : Timers().armed) {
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
            std::lock_guard<std::mutex> lock(Timers().mutex);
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
    auto& timers = Timers();
    {
        std::lock_guard<std::mutex> lock(timers.mutex);
        timers.armed.push_back(native);
        ++timers.changes;
    }
    timers.changed.notify_all();
    return true;
}

void DisarmTimer(TTimer::Native*& native) {
    if (!native) return;
    auto& timers = Timers();
    {
        std::lock_guard<std::mutex> lock(timers.mutex);
        timers.armed.erase(std::remove(timers.armed.begin(), timers.armed.end(), native), timers.armed.end());
        ++timers.changes;
    }
    timers.changed.notify_all();
    delete native;
    native = nullptr;
}

void ProcessMessages() { FireDueTimers(); }

void HandleMessage() {
    auto& timers = Timers();
    for (;;) {
        if (quitPosted) return;
        {
            std::unique_lock<std::mutex> lock(timers.mutex);
            const unsigned long seen = timers.changes;
            const auto changed = [&] { return timers.changes != seen; };
            Clock::time_point next;
            if (!NextDue(next)) {
                // Nothing can fall due: sleep until the timers change.
                timers.changed.wait(lock, changed);
                continue;
            }
            if (timers.changed.wait_until(lock, next, changed)) continue;
        }
        if (FireDueTimers()) return;
    }
}

void PostQuit() { quitPosted = true; }

}  // namespace platform::backend
