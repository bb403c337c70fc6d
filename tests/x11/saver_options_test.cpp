// The Linux program's options: which window it draws into (XSCREENSAVER_WINDOW
// first, then --window-id, then --root, else its own), rotation, --help, and
// the one-line errors for bad options and window ids.
#include <gtest/gtest.h>

#include "SaverOptions.h"

namespace {

struct Case {
    std::vector<String> args;
    // The variable's value as getenv would return it: nullptr when it is unset, which is a
    // different input from the empty string.
    const char* xscreensaverWindow;
    bool ok;
    // This and the next two fields are compared only when ok is true; in the failing rows they are
    // fillers.
    SaverOptions::Target target;
    std::uint32_t window;
    bool rotation;
    const char* errorPart;  // for a failure: a part of its message
};

// The id 0x400B6E and the decimal 4197230 are the same number, so both notations are held to one
// result. Ids run from 1 to 0xFFFFFFFF: 0x100000000 and 4294967296 are one past the end, and the
// 23-digit number would overflow 64 bits as well. Signs, blanks and trailing letters are refused,
// which a plain strtoul would let through. A bad XSCREENSAVER_WINDOW is an error even when
// --window-id names a good window.
const Case kCases[] = {
    {{}, nullptr, true, SaverOptions::OwnWindow, 0, true, ""},
    {{"--root"}, nullptr, true, SaverOptions::RootWindow, 0, true, ""},
    {{"-root"}, nullptr, true, SaverOptions::RootWindow, 0, true, ""},
    {{"--no-rotation"}, nullptr, true, SaverOptions::OwnWindow, 0, false, ""},
    {{"-no-rotation", "--rotation"}, nullptr, true, SaverOptions::OwnWindow, 0, true, ""},
    {{"--root", "--no-rotation"}, "0x400B6E", true, SaverOptions::GivenWindow, 0x400B6E, false, ""},
    {{"--root"}, "4197230", true, SaverOptions::GivenWindow, 4197230, true, ""},
    {{"--root"}, "", true, SaverOptions::RootWindow, 0, true, ""},  // set but empty: not set
    {{"--window-id", "0x1a00003"}, nullptr, true, SaverOptions::GivenWindow, 0x1a00003, true, ""},
    {{"-window-id", "0X1A00003"}, nullptr, true, SaverOptions::GivenWindow, 0x1a00003, true, ""},
    {{"--window-id=123"}, nullptr, true, SaverOptions::GivenWindow, 123, true, ""},
    {{"--root", "--window-id", "77"}, nullptr, true, SaverOptions::GivenWindow, 77, true, ""},
    {{"--window-id", "77"}, "0x99", true, SaverOptions::GivenWindow, 0x99, true, ""},
    {{"--window-id", "0xFFFFFFFF"}, nullptr, true, SaverOptions::GivenWindow, 0xFFFFFFFFu, true, ""},
    {{"--bogus"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "unknown option \"--bogus\""},
    {{"--"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "unknown option"},
    {{"root"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "unexpected argument \"root\""},
    {{"-"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "unexpected argument"},
    {{"--root=1"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "takes no value"},
    {{"--window-id"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "needs a window id"},
    {{"--window-id", "0"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "\"0\" is not a window id"},
    {{"--window-id", "0x"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", "0x100000000"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", "4294967296"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", "99999999999999999999999"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", "-5"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", "+5"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", " 5"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", "5x"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id", "0x12g"}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{"--window-id="}, nullptr, false, SaverOptions::OwnWindow, 0, true, "is not a window id"},
    {{}, "0xZZ", false, SaverOptions::OwnWindow, 0, true, "XSCREENSAVER_WINDOW=\"0xZZ\" is not a window id"},
    {{"--window-id", "5"}, "bad", false, SaverOptions::OwnWindow, 0, true, "XSCREENSAVER_WINDOW"},
};

TEST(SaverOptions, ChooseTheWindowAndRotationOrSayWhatIsWrong) {
    for (const Case& c : kCases) {
        String joined;
        // The brackets keep an argument such as " 5" readable in a failure's trace, where the
        // blank is the whole point of the row.
        for (const String& a : c.args) joined += "[" + a + "]";
        // The null check is needed because adding a null char pointer to a string is undefined.
        SCOPED_TRACE(joined + " XSCREENSAVER_WINDOW=" + (c.xscreensaverWindow ? c.xscreensaverWindow : "(unset)"));
        SaverOptions options;
        String error;
        const bool ok = ParseSaverOptions(c.args, c.xscreensaverWindow, options, error);
        // A wrong outcome ends the whole test here, so the branches below can take ok and c.ok as
        // equal.
        ASSERT_EQ(ok, c.ok) << error;
        if (ok) {
            EXPECT_EQ(options.target, c.target);
            EXPECT_EQ(options.window, c.window);
            EXPECT_EQ(options.rotation, c.rotation);
            // No row asks for help, so parsing must leave the flag off.
            EXPECT_FALSE(options.help);
        } else {
            // Only a part of the message is compared, so its wording can change around that part.
            EXPECT_NE(error.find(c.errorPart), String::npos) << error;
            // The message is meant to be printed as a single line, even though it quotes the
            // user's argument.
            EXPECT_EQ(error.find('\n'), String::npos) << "one line: " << error;
        }
    }
}

TEST(SaverOptions, HelpListsEveryOption) {
    // Help has a short form besides the one-dash and two-dash spellings that the other options
    // share.
    for (const char* flag : {"--help", "-help", "-h"}) {
        SaverOptions options;
        String error;
        // Asking for help counts as success: the parser only sets the flag, and the text comes
        // from SaverUsage, which is checked below.
        ASSERT_TRUE(ParseSaverOptions({flag}, nullptr, options, error)) << flag;
        EXPECT_TRUE(options.help) << flag;
    }
    const String usage = SaverUsage();
    // Each name is looked for as plain text. "--install-xscreensaver" is not contained in
    // "--uninstall-xscreensaver", so one cannot stand in for the other.
    for (const char* option : {"--root", "--window-id", "--no-rotation", "--help", "XSCREENSAVER_WINDOW",
                               "--install-xscreensaver", "--uninstall-xscreensaver"})
        EXPECT_NE(usage.find(option), String::npos) << option;
}

// Editing ~/.xscreensaver is a command of its own: alone, whatever window the
// screen saver gives.
TEST(SaverOptions, InstallAndUninstallStandAlone) {
    // The setup commands are refused beside another option in either order, beside each other, and
    // with a value. The --root row shows that an ordinary run leaves setup at NoSetup.
    const struct {
        std::vector<String> args;
        bool ok;
        SaverOptions::Setup setup;
    } cases[] = {
        {{"--install-xscreensaver"}, true, SaverOptions::InstallXScreenSaver},
        {{"-uninstall-xscreensaver"}, true, SaverOptions::UninstallXScreenSaver},
        {{"--root"}, true, SaverOptions::NoSetup},
        {{"--install-xscreensaver", "--root"}, false, SaverOptions::NoSetup},
        {{"--no-rotation", "--uninstall-xscreensaver"}, false, SaverOptions::NoSetup},
        {{"--install-xscreensaver", "--uninstall-xscreensaver"}, false, SaverOptions::NoSetup},
        {{"--install-xscreensaver=1"}, false, SaverOptions::NoSetup},
    };
    for (const auto& c : cases) {
        // The last argument names the row, so each row needs at least one: back() on an empty
        // vector is undefined.
        SCOPED_TRACE(c.args.back());
        SaverOptions options;
        String error;
        // A window from the environment is given to every row, and the lone setup commands must
        // still succeed: only arguments count as company.
        ASSERT_EQ(ParseSaverOptions(c.args, "0x400B6E", options, error), c.ok) << error;
        if (c.ok) {
            // After a failure the value of setup is not looked at, so NoSetup in those rows is a
            // filler.
            EXPECT_EQ(options.setup, c.setup);
        }
    }
}

}  // namespace
