// The headless backend's state, all of it in one place: the monitors, flags
// and hidden forms the tests set, the watches on those forms, and every
// thread's armed timers. Headless backend only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Monitor.h"
#include "platform/Timer.h"
#include "platform/testing/Visibility.h"

class TForm;

namespace platform::headless {

class FormWatch;  // visibility.cpp

// The timers of every thread; a loop fires only its own thread's.
struct TimerState {
    std::mutex mutex;                       // guards the rest
    std::condition_variable changed;        // wakes waiting loops
    std::vector<TTimer::Native*> armed;
    unsigned long changes = 0;              // arms and disarms so far
};

struct State {
    // One monitor of 1280 x 800 until a test sets others (screen.cpp).
    std::vector<TMonitor> monitors{{0, 0, 1280, 800, true}};
    std::atomic<bool> screenSaverRunning{false};  // screen_saver_flag.cpp
    // Why a form cannot be seen, for the forms a test has hidden, and the
    // watches on forms (visibility.cpp).
    std::map<const TForm*, testing::Unseen> unseen;
    std::vector<FormWatch*> watches;
    TimerState timers;  // timer.cpp
};

// Made at first use and never destroyed, so that components destroyed at
// process exit can still disarm their timers and end their watches.
State& Backend();

}  // namespace platform::headless
