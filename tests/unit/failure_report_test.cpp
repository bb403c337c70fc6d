// The running saver's failure report: what the user reads for a sequence of
// failures and the program's end. Portable; no window, no system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailureReport.h"

namespace {

TEST(FailureReport, RepeatsAreCountedNotWritten) {
    struct Case {
        const char* what;
        std::vector<String> failures;
        std::vector<String> written;  // after Finish
    };
    const Case cases[] = {
        {"nothing failed", {}, {}},
        {"one failure", {"A"}, {"A"}},
        {"a failure every tick", {"A", "A", "A", "A"}, {"A", "the failure above came 3 more times"}},
        {"one repeat", {"A", "A"}, {"A", "the failure above came 1 more time"}},
        {"another failure ends the count",
         {"A", "A", "A", "B", "B"},
         {"A", "the failure above came 2 more times", "B", "the failure above came 1 more time"}},
        {"one that comes back after another is written again", {"A", "B", "A"}, {"A", "B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<String> written;
        TFailureReport report([&](const String& line) { written.push_back(line); });
        for (const String& failure : c.failures) report.Failed(failure);
        report.Finish();
        EXPECT_EQ(written, c.written);
        // The count is written once: a second end adds nothing.
        report.Finish();
        EXPECT_EQ(written, c.written);
    }
}

}  // namespace
