// How often a layer surface the compositor closes is made again: a few times
// within a short while, then no more, so that a compositor that closes it
// whenever it comes is not answered in a loop. Portable: no Wayland header;
// tested natively.
#pragma once

#include <chrono>
#include <vector>

namespace platform::wayland {

class RemakeBudget {
public:
    using Clock = std::chrono::steady_clock;
    // Closes answered within any kWindow.
    static constexpr int kRemakes = 3;
    static constexpr std::chrono::seconds kWindow{10};

    // A close came at `now`: true when the surface is made again (and counted).
    bool Allow(Clock::time_point now);

private:
    std::vector<Clock::time_point> FRemade;  // within the kWindow before the last close
};

}  // namespace platform::wayland
