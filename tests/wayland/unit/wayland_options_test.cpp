// corvane-wayland's options (the mode, its refinements, rotation, the idle
// watch and its autostart entry, --help and the one-line errors) and the
// input that ends its saver.
#include <gtest/gtest.h>

#include "SaverEndRule.h"
#include "WaylandOptions.h"

namespace {

// One command line and what parsing it gives. When `ok` is false only errorPart is compared, and
// the fields between are fillers.
struct Case {
    std::vector<String> args;
    bool ok;
    WaylandOptions::Mode mode;
    bool fullscreen;
    const char* output;
    bool rotation;
    bool help;
    const char* errorPart;  // for a failure: a part of its message
    // The last two fields have defaults, so rows that concern neither the idle watch nor its
    // autostart entry can leave them out; those rows then also check that the parse leaves 0
    // seconds and NoSetup.
    unsigned idleSeconds = 0;
    WaylandOptions::Setup setup = WaylandOptions::NoSetup;
};

constexpr auto kIdle = WaylandOptions::Idle;
constexpr auto kSaver = WaylandOptions::Saver;
constexpr auto kInstall = WaylandOptions::InstallAutostart;
constexpr auto kUninstall = WaylandOptions::UninstallAutostart;

// The arguments come without the program's name, so the empty list is a plain start: the saver,
// with rotation. Order does not matter for --window with --fullscreen or for --background with
// --output, but of --no-rotation and --rotation the last one wins. --idle takes 1 to 86400, both
// included; the number of twenty digits is more than 64 bits hold and must be refused, not
// wrapped. --install-autostart alone leaves the mode at Saver yet sets 300 seconds; with --idle 60
// the mode is Idle and the seconds are 60.
const Case kCases[] = {
    {{}, true, WaylandOptions::Saver, false, "", true, false, ""},
    {{"--no-rotation"}, true, WaylandOptions::Saver, false, "", false, false, ""},
    {{"--no-rotation", "--rotation"}, true, WaylandOptions::Saver, false, "", true, false, ""},
    {{"--window"}, true, WaylandOptions::Window, false, "", true, false, ""},
    {{"--window", "--fullscreen"}, true, WaylandOptions::Window, true, "", true, false, ""},
    {{"--fullscreen", "--window", "--no-rotation"}, true, WaylandOptions::Window, true, "", false, false, ""},
    {{"--background"}, true, WaylandOptions::Background, false, "", true, false, ""},
    {{"--background", "--output", "HEADLESS-2"}, true, WaylandOptions::Background, false, "HEADLESS-2", true, false, ""},
    {{"--output=DP-1", "--background"}, true, WaylandOptions::Background, false, "DP-1", true, false, ""},
    {{"--help"}, true, WaylandOptions::Saver, false, "", true, true, ""},
    {{"-h", "--window"}, true, WaylandOptions::Window, false, "", true, true, ""},
    {{"--bogus"}, false, WaylandOptions::Saver, false, "", true, false, "unknown option \"--bogus\""},
    {{"-window"}, false, WaylandOptions::Saver, false, "", true, false, "unknown option \"-window\""},
    {{"--"}, false, WaylandOptions::Saver, false, "", true, false, "unknown option \"--\""},
    {{"window"}, false, WaylandOptions::Saver, false, "", true, false, "unexpected argument \"window\""},
    {{"--window=1"}, false, WaylandOptions::Saver, false, "", true, false, "takes no value"},
    {{"--background", "--output"}, false, WaylandOptions::Saver, false, "", true, false, "needs an output name"},
    {{"--background", "--output="}, false, WaylandOptions::Saver, false, "", true, false, "needs an output name"},
    {{"--window", "--background"}, false, WaylandOptions::Saver, false, "", true, false, "exclude each other"},
    {{"--fullscreen"}, false, WaylandOptions::Saver, false, "", true, false, "--fullscreen goes with --window"},
    {{"--background", "--fullscreen"}, false, WaylandOptions::Saver, false, "", true, false, "--fullscreen goes"},
    {{"--output", "HDMI-A-1"}, false, WaylandOptions::Saver, false, "", true, false, "--output goes with --background"},
    {{"--window", "--output", "X"}, false, WaylandOptions::Saver, false, "", true, false, "--output goes"},
    // An error wins over --help: the line tells what is wrong.
    {{"--help", "--bogus"}, false, WaylandOptions::Saver, false, "", true, false, "unknown option"},
    // The idle watch and its autostart entry.
    {{"--idle", "300"}, true, kIdle, false, "", true, false, "", 300},
    {{"--idle=1", "--no-rotation"}, true, kIdle, false, "", false, false, "", 1},
    {{"--idle", "86400"}, true, kIdle, false, "", true, false, "", 86400},
    {{"--idle", "86401"}, false, kSaver, false, "", true, false, "from 1 to 86400, not \"86401\""},
    {{"--idle", "0"}, false, kSaver, false, "", true, false, "from 1 to 86400"},
    {{"--idle", "-5"}, false, kSaver, false, "", true, false, "not \"-5\""},
    {{"--idle", "5s"}, false, kSaver, false, "", true, false, "not \"5s\""},
    {{"--idle", "99999999999999999999"}, false, kSaver, false, "", true, false, "from 1 to 86400"},
    {{"--idle="}, false, kSaver, false, "", true, false, "not \"\""},
    {{"--idle"}, false, kSaver, false, "", true, false, "needs a number of seconds"},
    {{"--idle", "5", "--window"}, false, kSaver, false, "", true, false, "--idle and --window exclude"},
    {{"--background", "--idle", "5"}, false, kSaver, false, "", true, false, "--idle and --background exclude"},
    {{"--install-autostart"}, true, kSaver, false, "", true, false, "", 300, kInstall},
    {{"--install-autostart", "--idle", "60", "--no-rotation"}, true, kIdle, false, "", false, false, "", 60, kInstall},
    {{"--install-autostart", "--window"}, false, kSaver, false, "", true, false, "takes --idle and --no-rotation only"},
    {{"--uninstall-autostart"}, true, kSaver, false, "", true, false, "", 0, kUninstall},
    {{"--uninstall-autostart", "--idle", "5"}, false, kSaver, false, "", true, false, "--uninstall-autostart takes no"},
    {{"--install-autostart", "--uninstall-autostart"}, false, kSaver, false, "", true, false, "exclude each other"},
    {{"--install-autostart=yes"}, false, kSaver, false, "", true, false, "takes no value"},
};

TEST(WaylandOptions, ParseEveryCase) {
    for (const Case& c : kCases) {
        String args;
        // Joined only to name the failing row in the trace; the parser gets the list itself, so an
        // empty argument or one with spaces stays whole.
        for (const String& a : c.args) args += a + " ";
        SCOPED_TRACE(args);
        WaylandOptions options;
        // Set to the opposite of what the row expects, so the check of rotation below passes only
        // if the parse wrote the field. In the row for --no-rotation it starts as true and must
        // come back false.
        options.rotation = !c.rotation;  // a parse starts from the defaults
        String error;
        // A wrong verdict ends the test here and the rows after it are not tried; the EXPECT
        // checks below let the loop go on.
        ASSERT_EQ(ParseWaylandOptions(c.args, options, error), c.ok) << error;
        if (!c.ok) {
            // Only a part of the message is compared, so its wording can change around that part.
            // For a rejected value the part often includes the quoted input, as in not "5s", which
            // shows that the message repeats what was typed.
            EXPECT_NE(error.find(c.errorPart), String::npos) << error;
            // The message has to stay on one line, without even a newline at its end.
            EXPECT_EQ(error.find('\n'), String::npos);
            continue;
        }
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.fullscreen, c.fullscreen);
        EXPECT_EQ(options.output, c.output);
        EXPECT_EQ(options.rotation, c.rotation);
        EXPECT_EQ(options.help, c.help);
        // For --uninstall-autostart this is 0: the 300 seconds that stand in for a missing --idle
        // belong to installing alone.
        EXPECT_EQ(options.idleSeconds, c.idleSeconds);
        EXPECT_EQ(options.setup, c.setup);
    }
}

// The names are looked up as written here, placeholders included, so renaming NAME or SECONDS in
// the help text fails the test. The list is separate from the table above: a new option has to be
// added to both.
TEST(WaylandOptions, UsageNamesEveryOption) {
    const String usage = WaylandUsage();
    for (const char* option : {"--window", "--fullscreen", "--background", "--output NAME", "--idle SECONDS",
                               "--install-autostart", "--uninstall-autostart", "--no-rotation", "--help"})
        EXPECT_NE(usage.find(option), String::npos) << option;
}

// Which input of a sequence ends the saver (-1: none does).
TEST(SaverEndRule, KeysAndButtonsAtOnceMotionAtItsTwelfthEvent) {
    using I = SaverEndRule::Input;
    // Eleven motions are the longest run that does not end the saver. The two sequences built from
    // it differ only in their last input, at index 11: a twelfth motion, which reaches the limit,
    // and a key, which needs no limit.
    const std::vector<I> elevenMotions(11, I::Motion);
    std::vector<I> twelveMotions = elevenMotions;
    twelveMotions.push_back(I::Motion);
    std::vector<I> motionsThenKey = elevenMotions;
    motionsThenKey.push_back(I::Key);
    struct Case {
        const char* what;
        std::vector<I> inputs;
        // Counted from zero, so the twelfth input is 11.
        int endsAt;
    };
    // The button after two motions ends it at index 2, far below the limit, so buttons do not wait
    // for the motions to add up. Losing the keyboard's focus ends it at once as well.
    const Case cases[] = {
        {"a key", {I::Key}, 0},
        {"a button", {I::Button}, 0},
        {"one small motion", {I::Motion}, -1},
        {"eleven motions", elevenMotions, -1},
        {"twelve motions", twelveMotions, 11},
        {"a key after motions", motionsThenKey, 11},
        {"a button after two motions", {I::Motion, I::Motion, I::Button}, 2},
        {"the keyboard taken by another window", {I::Motion, I::FocusLost}, 1},
    };
    for (const Case& c : cases) {
        // The rule counts motions from one call to the next, so each sequence needs a new one; a
        // shared rule would carry the eleven motions of one case into the next.
        SaverEndRule rule;
        int endsAt = -1;
        // The loop stops at the first input that ends the saver, and the rule is not asked again
        // after that. If none does, endsAt keeps its -1.
        for (std::size_t i = 0; i < c.inputs.size() && endsAt < 0; ++i)
            if (rule.Ends(c.inputs[i])) endsAt = static_cast<int>(i);
        EXPECT_EQ(endsAt, c.endsAt) << c.what;
    }
}

}  // namespace
