// Running the message loop in a test until a condition holds, with a
// deadline, so that a loop that never delivers fails its test instead of
// hanging it. Portable test code.
#pragma once

#include <chrono>
#include <thread>

#include "platform/Application.h"
#include "platform/Timer.h"

// Handles messages until done() is true or `limit` has passed; returns done().
// A watchdog timer wakes the loop at the deadline, so a loop that waits for
// messages (and has none) is never left waiting.
template <class Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    bool late = false;
    TTimer watchdog(nullptr);
    watchdog.SetInterval(static_cast<unsigned>(limit.count()));
    watchdog.SetOnTimer([&](TObject*) { late = true; });
    while (!done() && !late) Application->HandleMessage();
    return done();
}

// Waits (without the message loop) until done() is true or `limit` has
// passed, for what other threads bring about; returns done().
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
