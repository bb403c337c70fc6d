// How often a layer surface the compositor closes is made again: closes in
// quick succession, closes spread out, and a window of time that slides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remake_budget.h"

namespace {

using platform::wayland::RemakeBudget;

TEST(RemakeBudget, AFewWithinTheWindowThenNone) {
    struct Case {
        const char* what;
        std::vector<int> closedAtMs;  // from the first close
        std::vector<bool> remade;
    };
    const Case cases[] = {
        {"one close", {0}, {true}},
        {"closed as soon as made", {0, 20, 40, 60, 80, 100}, {true, true, true, false, false, false}},
        {"closes refused are not counted: the window slides from the first made",
         {0, 1000, 2000, 3000, 9999, 10000}, {true, true, true, false, false, true}},
        {"one close every five seconds, for a minute",
         {0, 5000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 45000, 50000, 55000},
         std::vector<bool>(12, true)},
        {"three at once, then three more after the window", {0, 0, 0, 10000, 10000, 10000, 10000},
         {true, true, true, true, true, true, false}},
    };
    const auto start = RemakeBudget::Clock::time_point() + std::chrono::hours(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.closedAtMs.size(), c.remade.size());
        RemakeBudget budget;
        for (std::size_t i = 0; i < c.closedAtMs.size(); ++i)
            EXPECT_EQ(budget.Allow(start + std::chrono::milliseconds(c.closedAtMs[i])), c.remade[i])
                << "close " << i << " at " << c.closedAtMs[i] << " ms";
    }
}

}  // namespace
