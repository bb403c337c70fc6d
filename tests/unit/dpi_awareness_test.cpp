// The order in which the saver declares its display-scaling awareness: the
// finest declaration the system has and accepts, nothing where it has none.
// Portable; runs natively and under Wine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/DpiAwareness.h"

namespace {

// What a system offers: for each declaration, absent (' '), refusing ('r')
// or accepting ('a'), in the order v2, per-monitor, shcore, system-aware.
struct Case {
    const char* system;
    TDpiDeclaration declared;
    const char* calls;  // the declarations called, in order
};

const Case kCases[] = {
    {"aaaa", ddPerMonitorV2, "v2"},                     // Windows 10 1703 and later
    {"raaa", ddPerMonitor, "v2 pm"},                    // Windows 10 before 1703: v2 unknown
    {"  aa", ddPerMonitorShcore, "shcore"},             // Windows 8.1
    {"   a", ddSystemAware, "system"},                  // Windows Vista to 8
    {"    ", ddNone, ""},                               // Windows XP: nothing to declare
    {"rrrr", ddNone, "v2 pm shcore system"},            // already declared, by a manifest
    {"rrra", ddSystemAware, "v2 pm shcore system"},
    {" r a", ddSystemAware, "pm system"},
};

TEST(DpiAwareness, FinestDeclarationTheSystemAccepts) {
    for (const Case& c : kCases) {
        std::string calls;
        const auto make = [&calls, &c](int i, const char* name) -> std::function<bool()> {
            if (c.system[i] == ' ') return {};
            return [&calls, &c, i, name] {
                calls += (calls.empty() ? "" : " ") + std::string(name);
                return c.system[i] == 'a';
            };
        };
        TDpiFunctions system{make(0, "v2"), make(1, "pm"), make(2, "shcore"), make(3, "system")};
        EXPECT_EQ(DeclareDpiAwareness(system), c.declared) << "system \"" << c.system << "\"";
        EXPECT_EQ(calls, c.calls) << "system \"" << c.system << "\"";
    }
}

TEST(DpiAwareness, RecordsWhatWasTriedForTheReport) {
    // The record holds every call in this process, in whatever order the
    // tests ran: what this test adds is what it checks.
    const std::string before = DpiDeclarationsTried();
    const auto answers = [](bool accepted) { return std::function<bool()>([accepted] { return accepted; }); };
    DeclareDpiAwareness(TDpiFunctions{answers(true), answers(true), {}, answers(true)});
    DeclareDpiAwareness(TDpiFunctions{answers(false), answers(false), {}, answers(false)});
    const std::string tried = DpiDeclarationsTried();
    ASSERT_EQ(tried.compare(0, before.size(), before), 0) << "earlier entries changed: " << tried;
    EXPECT_EQ(tried.substr(before.size()), (before.empty() ? "" : ", ") +
                                               std::string("per-monitor-v2 accepted, per-monitor-v2 refused, "
                                                           "per-monitor refused, system-aware refused"));
    EXPECT_STREQ(DpiDeclarationName(ddNone), "none");
    EXPECT_STREQ(DpiDeclarationName(ddSystemAware), "system-aware");
}

}  // namespace
