// The run mode that each kind of command line selects, split by the
// platform's own command-line rule. Portable.
#include <gtest/gtest.h>

#include "../../saver/RunMode.h"
#include "common/command_line.h"

namespace {

struct Case {
    const char* line;  // the whole command line, program name first
    RunMode mode;
};

const Case kCases[] = {
    {"Corvane.scr", rmSettings},
    {"Corvane.scr /s", rmSaver},
    {"Corvane.scr /S", rmSaver},
    {"Corvane.scr /s 123", rmSaver},
    {"Corvane.scr \"/s\"", rmSaver},
    {"Corvane.scr /p 4460", rmPreview},
    {"Corvane.scr /P 4460", rmPreview},
    {"Corvane.scr /p", rmPreview},
    {"Corvane.scr /c", rmSettings},
    {"Corvane.scr /c:1234", rmSettings},
    {"Corvane.scr /C 1234", rmSettings},
    {"Corvane.scr -s", rmSettings},
    {"Corvane.scr /s:1", rmSettings},
    {"Corvane.scr /scr", rmSettings},
    {"Corvane.scr x", rmSettings},
    {"Corvane.scr \" /s\"", rmSettings},
    // Quotes with nothing between them make no argument; tabs separate too.
    {"Corvane.scr \"\" /s", rmSaver},
    {"Corvane.scr\t/p\t7", rmPreview},
    {"Corvane.scr x /s", rmSettings},
};

TEST(RunMode, FirstArgumentDecides) {
    for (const Case& c : kCases) {
        const std::vector<String> args = platform::SplitCommandLine(c.line);
        const int count = static_cast<int>(args.size()) - 1;
        EXPECT_EQ(SelectRunMode(count, count > 0 ? args[1] : String()), c.mode) << c.line;
    }
}

TEST(RunMode, CountDecidesBeforeText) {
    // Without arguments the (empty) first one is not looked at.
    EXPECT_EQ(SelectRunMode(0, "/s"), rmSettings);
    EXPECT_EQ(SelectRunMode(0, ""), rmSettings);
    EXPECT_EQ(SelectRunMode(1, ""), rmSettings);
}

}  // namespace
