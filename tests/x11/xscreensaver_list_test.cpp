// --install-xscreensaver / --uninstall-xscreensaver: the program's line added
// to and taken out of ~/.xscreensaver texts as the settings program writes
// them and as people edit them, every other byte kept; refused input; and the
// file on disk: created, backed up, its mode kept, left alone on error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <fstream>
#include <sstream>

#include "XScreenSaverSetup.h"

namespace {

const ProgramLine kLine{"corvane", "  \"Corvane XE\"  corvane --root \\n\\"};
const std::string kOurs = "  \"Corvane XE\"  corvane --root \\n\\\n";

// The shape of a file the settings program writes (its list cut short).
const std::string kSettingsHead =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for nobody on Wed Dec 16 17:51:31 2026.\n"
    "\n"
    "timeout:\t0:11:00\n"
    "mode:\t\trandom\n"
    "selected:\t-1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\\\n";
const std::string kSettingsTail =
    "\n"
    "\n"
    "pointerHysteresis:  10\n";
const std::string kSettings = kSettingsHead + kSettingsTail;
const std::string kBlock = "programs: \\\n" + kOurs + "\n";

struct AddCase {
    const char* what;
    std::string text;
    bool exists;
    ListEdit result;
    std::string expected;  // the new text, or a part of the error
};

const AddCase kAddCases[] = {
    {"settings program's file: last in the list", kSettings, true, ListEdit::Changed,
     kSettingsHead + kOurs + kSettingsTail},
    {"no file yet", "", false, ListEdit::Changed, std::string(kCreatedFileHeader) + kBlock},
    {"empty file", "", true, ListEdit::Changed, kBlock},
    {"no list in the file", "timeout: 0:05:00\nlock: False\n", true, ListEdit::Changed,
     "timeout: 0:05:00\nlock: False\n" + kBlock},
    {"no list, no final newline", "lock: False", true, ListEdit::Changed, "lock: False\n" + kBlock},
    {"bare list name", "programs:\t\\\n\n", true, ListEdit::Changed, "programs:\t\\\n" + kOurs + "\n"},
    {"last entry does not go on: before it", "programs: \\\n  maze --root \\n\\\n  qix --root\nlock: False\n",
     true, ListEdit::Changed, "programs: \\\n  maze --root \\n\\\n" + kOurs + "  qix --root\nlock: False\n"},
    {"list at the end without a final newline", "programs: \\\n  maze --root \\n\\", true, ListEdit::Changed,
     "programs: \\\n  maze --root \\n\\\n" + kOurs},
    {"resource written *programs", "*programs: \\\n  maze --root \\n\\\n\n", true, ListEdit::Changed,
     "*programs: \\\n  maze --root \\n\\\n" + kOurs + "\n"},
    {"other programs with similar names", "programs: \\\n  corvane-frame --root \\n\\\n  xcorvane \\n\\\n\n", true,
     ListEdit::Changed, "programs: \\\n  corvane-frame --root \\n\\\n  xcorvane \\n\\\n" + kOurs + "\n"},
    {"there already", "programs: \\\n" + kOurs + "\n", true, ListEdit::Unchanged, ""},
    {"there, unticked, by full path, other options",
     "programs: \\\n-\t\t\t\t\"Corvane XE\"  /usr/libexec/xscreensaver/corvane --root --no-rotation\t\\n\\\n\n", true,
     ListEdit::Unchanged, ""},
    {"there, with a visual, no name", "programs: \\\n  maze --root \\n\\\n- GL: corvane --root \\n\\\n\n", true,
     ListEdit::Unchanged, ""},
    {"there, on the list's first line", "programs: corvane --root\n", true, ListEdit::Unchanged, ""},
    {"a NUL byte", std::string("lock: False\n\0\n", 14), true, ListEdit::Refused, "NUL byte"},
    {"a line that is no setting", "lock: False\nthis is not a setting\n", true, ListEdit::Refused, "line 2"},
    {"the list twice", "programs: \\\n  maze \\n\\\n\nprograms: qix\n", true, ListEdit::Refused, "set twice"},
    {"a list on one line", "programs: maze --root\n", true, ListEdit::Refused, "no line ending in"},
};

TEST(XScreenSaverList, AddsTheLineLastKeepingEveryOtherByte) {
    for (const AddCase& c : kAddCases) {
        SCOPED_TRACE(c.what);
        std::string out, error;
        const ListEdit result = AddProgram(c.text, c.exists, kLine, out, error);
        ASSERT_EQ(static_cast<int>(result), static_cast<int>(c.result)) << error;
        if (result == ListEdit::Changed) {
            EXPECT_EQ(out, c.expected);
        }
        if (result == ListEdit::Refused) {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

TEST(XScreenSaverList, RemovingWhatWasAddedGivesTheTextBack) {
    for (const AddCase& c : kAddCases) {
        if (c.result != ListEdit::Changed) continue;
        SCOPED_TRACE(c.what);
        std::string added, back, error;
        bool remove = false;
        ASSERT_EQ(AddProgram(c.text, c.exists, kLine, added, error), ListEdit::Changed);
        ASSERT_EQ(RemoveProgram(added, kLine, back, remove, error), ListEdit::Changed) << error;
        EXPECT_EQ(remove, !c.exists);
        if (!c.exists) continue;
        // A newline the file lacked stays added; all else is as it was.
        const bool newlineAdded = !c.text.empty() && c.text.back() != '\n';
        EXPECT_EQ(back, newlineAdded ? c.text + "\n" : c.text);
    }
}

struct RemoveCase {
    const char* what;
    std::string text;
    ListEdit result;
    std::string expected;
};

const RemoveCase kRemoveCases[] = {
    {"as the settings program rewrites it",
     kSettingsHead + "\t\t\t\t\"Corvane XE\"  corvane --root --no-rotation\t\t    \\n\\\n" + kSettingsTail,
     ListEdit::Changed, kSettings},
    {"unticked, between others", "programs: \\\n  maze \\n\\\n- \"Corvane XE\" corvane --root \\n\\\n  qix \\n\\\n\n",
     ListEdit::Changed, "programs: \\\n  maze \\n\\\n  qix \\n\\\n\n"},
    {"not there", kSettings, ListEdit::Unchanged, ""},
    {"no list", "lock: False\n", ListEdit::Unchanged, ""},
    {"sharing the list's first line", "programs: corvane --root \\n\\\n  maze \\n\\\n\n", ListEdit::Refused,
     "remove it by hand"},
    {"sharing a line", "programs: \\\n  maze \\n corvane --root \\n\\\n\n", ListEdit::Refused, "remove it by hand"},
    {"malformed", "programs\n", ListEdit::Refused, "line 1"},
};

TEST(XScreenSaverList, RemovesOnlyTheProgramsLines) {
    for (const RemoveCase& c : kRemoveCases) {
        SCOPED_TRACE(c.what);
        std::string out, error;
        bool remove = true;
        const ListEdit result = RemoveProgram(c.text, kLine, out, remove, error);
        ASSERT_EQ(static_cast<int>(result), static_cast<int>(c.result)) << error;
        EXPECT_FALSE(remove);
        if (result == ListEdit::Changed) {
            EXPECT_EQ(out, c.expected);
        }
        if (result == ListEdit::Refused) {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
    }
}

// A HOME of the test's own, taken away afterwards.
class XScreenSaverSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/corvane-setup-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        settings = home + "/.xscreensaver";
        umask(022);
    }
    void TearDown() override { std::system(("rm -rf '" + home + "'").c_str()); }

    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static mode_t Mode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(home.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.' || std::string(e->d_name).size() > 2) names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    int Run(SetupAction action) { return SetUpXScreenSaver(action, home, kLine, message); }

    std::string home, settings, message;
};

TEST_F(XScreenSaverSetupTest, CreatesTheFileAndUninstallTakesItAway) {
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;
    EXPECT_EQ(Read(settings), std::string(kCreatedFileHeader) + kBlock);
    EXPECT_EQ(Mode(settings), 0644u);
    EXPECT_EQ(Files(), std::vector<std::string>{".xscreensaver"});
    ASSERT_EQ(Run(SetupAction::Uninstall), 0) << message;
    EXPECT_EQ(Files(), std::vector<std::string>{".xscreensaver.corvane-backup"});
    EXPECT_EQ(Run(SetupAction::Uninstall), 0) << message;  // nothing to do
}

TEST_F(XScreenSaverSetupTest, KeepsModeAndBackupAndRoundTripsByteForByte) {
    Write(settings, kSettings);
    chmod(settings.c_str(), 0600);
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;
    EXPECT_EQ(Read(settings), kSettingsHead + kOurs + kSettingsTail);
    EXPECT_EQ(Mode(settings), 0600u);
    EXPECT_EQ(Read(settings + ".corvane-backup"), kSettings);
    EXPECT_EQ(Mode(settings + ".corvane-backup"), 0600u);
    const std::string installed = Read(settings);
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;  // there already
    EXPECT_NE(message.find("already"), std::string::npos) << message;
    EXPECT_EQ(Read(settings), installed);
    ASSERT_EQ(Run(SetupAction::Uninstall), 0) << message;
    EXPECT_EQ(Read(settings), kSettings);
    EXPECT_EQ(Mode(settings), 0600u);
    EXPECT_EQ(Read(settings + ".corvane-backup"), installed);
    EXPECT_EQ(Files(), (std::vector<std::string>{".xscreensaver", ".xscreensaver.corvane-backup"}));
}

TEST_F(XScreenSaverSetupTest, RunByRootOnAUsersFileTheFilesStayTheUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    Write(settings, kSettings);
    ASSERT_EQ(chown(settings.c_str(), 65534, 65534), 0);
    for (SetupAction action : {SetupAction::Install, SetupAction::Uninstall}) {
        ASSERT_EQ(Run(action), 0) << message;
        for (const std::string& path : {settings, settings + ".corvane-backup"}) {
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 65534u) << path;
            EXPECT_EQ(st.st_gid, 65534u) << path;
        }
    }
}

TEST_F(XScreenSaverSetupTest, EditsTheFileALinkNamesAndKeepsTheLink) {
    ASSERT_EQ(mkdir((home + "/dotfiles").c_str(), 0755), 0);
    Write(home + "/dotfiles/xscreensaver", kSettings);
    ASSERT_EQ(symlink("dotfiles/xscreensaver", settings.c_str()), 0);
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;
    struct stat st;
    ASSERT_EQ(lstat(settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(home + "/dotfiles/xscreensaver"), kSettingsHead + kOurs + kSettingsTail);
    EXPECT_EQ(Read(home + "/dotfiles/xscreensaver.corvane-backup"), kSettings);
}

TEST_F(XScreenSaverSetupTest, BadInputIsOneLineAndLeavesEverythingAsItWas) {
    struct Bad {
        const char* what;
        std::function<void()> make;
        const char* errorPart;
    };
    const std::string nul("lock: False\n\0", 13);
    const Bad cases[] = {
        {"malformed", [&] { Write(settings, "lock: False\nnot a setting\n"); }, "line 2"},
        {"binary", [&] { Write(settings, nul); }, "NUL"},
        {"a folder", [&] { mkdir(settings.c_str(), 0755); }, "not a regular file"},
        {"a link to nothing", [&] { symlink("missing", settings.c_str()); }, "cannot follow"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + settings + "'").c_str());
        c.make();
        const std::string before = Read(settings);
        const std::vector<std::string> files = Files();
        for (SetupAction action : {SetupAction::Install, SetupAction::Uninstall}) {
            EXPECT_EQ(Run(action), 1);
            EXPECT_NE(message.find(c.errorPart), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_EQ(Read(settings), before);
            EXPECT_EQ(Files(), files);
        }
    }
    EXPECT_EQ(SetUpXScreenSaver(SetupAction::Install, "", kLine, message), 1);
    EXPECT_NE(message.find("HOME"), std::string::npos);
}

}  // namespace
