// --install-xscreensaver / --uninstall-xscreensaver: the program's line added
// to and taken out of ~/.xscreensaver texts as the daemon reads them (a table
// of the kinds of file, and what uninstall may take out); refused input; and
// the file on disk: created, backed up, its mode kept, left alone on error or
// when another writer changed it, run by root as the home's owner.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <fstream>
#include <sstream>

#include "XScreenSaverSetup.h"
#include "platform/SettingsFile.h"

namespace {

// The program's name, by which an entry is recognised, then the line to add without its line end.
// In the C++ source "\\n\\" stands for three characters in the file: a backslash, the letter n and
// a backslash. The first two end the entry, the last one continues the list on the next line.
const ProgramLine kLine{"corvane", "  \"Corvane XE\"  corvane --root \\n\\"};
// The same line with its real newline, as it stands in a file whose list goes on after it.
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
// The first newline here belongs to the list: the last entry ends in a backslash, so it is joined
// with this empty line, and that ends the list. A line added to the list must therefore go before
// the tail, not after its first newline.
const std::string kSettingsTail =
    "\n"
    "\n"
    "pointerHysteresis:  10\n";
const std::string kSettings = kSettingsHead + kSettingsTail;
// The list the editor adds to a file without one, marked.
const std::string kMarked = std::string(kAddedListMark) + "\nprograms: \\\n" + kOurs + "\n";
// The added line when it ends the list: after a last line that lacked "\n\"
// (then " \n\" is added to it), and after one that lacked only "\".
const std::string kOursLastOpen = "  \"Corvane XE\"  corvane --root \\n";
const std::string kOursLastClosed = "  \"Corvane XE\"  corvane --root";

// One text given to AddProgram, and what must come of it.
struct AddCase {
    const char* what;
    std::string text;
    // Tells a missing file from an empty one, both of which have the text "". Only the missing one
    // gets kCreatedFileHeader above the marked list.
    bool exists;
    ListEdit result;
    // Not compared when the result is Unchanged, so those rows leave it empty.
    std::string expected;  // the new text, or a part of the error
};

// How XScreenSaver 6.06 reads these (measured with -select): lines ending in a
// backslash (and nothing after it) are joined first; then #, ! and ; start
// comments; the key is the bytes before the colon, any case, nothing else
// ("*programs", "programs :" are not read); lines without a colon are skipped;
// the last list counts; empty entries are not counted, unticked ones are.
const AddCase kAddCases[] = {
    {"settings program's file: last in the list", kSettings, true, ListEdit::Changed,
     kSettingsHead + kOurs + kSettingsTail},
    {"no file yet", "", false, ListEdit::Changed, std::string(kCreatedFileHeader) + kMarked},
    {"empty file", "", true, ListEdit::Changed, kMarked},
    {"no list in the file", "timeout: 0:05:00\nlock: False\n", true, ListEdit::Changed,
     "timeout: 0:05:00\nlock: False\n" + kMarked},
    {"no list, no final newline", "lock: False", true, ListEdit::Changed, "lock: False\n" + kMarked},
    {"bare list name", "programs:\t\\\n\n", true, ListEdit::Changed, "programs:\t\\\n" + kOurs + "\n"},
    {"the user's own empty list", "lock: False\nprograms: \\\n\nfade: False\n", true, ListEdit::Changed,
     "lock: False\nprograms: \\\n" + kOurs + "\nfade: False\n"},
    {"empty list on one line", "lock: False\nprograms:\n", true, ListEdit::Changed,
     "lock: False\nprograms:\\\n" + kOursLastClosed + "\n"},
    {"last entry without \\n\\: after it", "programs: \\\n  maze --root \\n\\\n  qix --root\nlock: False\n", true,
     ListEdit::Changed, "programs: \\\n  maze --root \\n\\\n  qix --root \\n\\\n" + kOursLastOpen + "\nlock: False\n"},
    {"last entry closed by \\n alone (the system's defaults)",
     "programs: \\\n  maze --root \\n\\\n- GL:\t\tqix --root\t\t    \\n\n\n", true, ListEdit::Changed,
     "programs: \\\n  maze --root \\n\\\n- GL:\t\tqix --root\t\t    \\n\\\n" + kOursLastClosed + "\n\n"},
    {"a list on one line", "programs: maze --root\n", true, ListEdit::Changed,
     "programs: maze --root \\n\\\n" + kOursLastOpen + "\n"},
    {"list at the end without a final newline", "programs: \\\n  maze --root \\n\\", true, ListEdit::Changed,
     "programs: \\\n  maze --root \\n\\\n" + kOurs},
    {"last entry at the end without a final newline", "programs: \\\n  maze --root", true, ListEdit::Changed,
     "programs: \\\n  maze --root \\n\\\n" + kOursLastOpen},
    {"key in capitals", "timeout: 0:05:00\nPrograms: \\\n  maze --root \\n\\\n\n", true, ListEdit::Changed,
     "timeout: 0:05:00\nPrograms: \\\n  maze --root \\n\\\n" + kOurs + "\n"},
    {"indented key", "  programs: \\\n  maze \\n\\\n\n", true, ListEdit::Changed,
     "  programs: \\\n  maze \\n\\\n" + kOurs + "\n"},
    {"the list twice: the last counts", "programs: \\\n  maze \\n\\\n\nprograms: qix\n", true, ListEdit::Changed,
     "programs: \\\n  maze \\n\\\n\nprograms: qix \\n\\\n" + kOursLastOpen + "\n"},
    {"a resource list before the list", "*programs: \\\n  qix \\n\\\n\nprograms: \\\n  maze \\n\\\n\n", true,
     ListEdit::Changed, "*programs: \\\n  qix \\n\\\n\nprograms: \\\n  maze \\n\\\n" + kOurs + "\n"},
    {"; comment and a line without a colon",
     "; mine\nlock: False\nnot a setting\nprograms: \\\n  maze \\n\\\n\n", true, ListEdit::Changed,
     "; mine\nlock: False\nnot a setting\nprograms: \\\n  maze \\n\\\n" + kOurs + "\n"},
    {"a blank after a backslash ends the line", "lock: False \\ \nprograms: \\\n  maze \\n\\\n\n", true,
     ListEdit::Changed, "lock: False \\ \nprograms: \\\n  maze \\n\\\n" + kOurs + "\n"},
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
    {"a resource list (*programs) alone", "timeout: 0:05:00\n*programs: \\\n  maze \\n\\\n\n", true,
     ListEdit::Refused, "line 2 holds a program list that XScreenSaver does not read"},
    {"xscreensaver.programs", "timeout: 0:05:00\nxscreensaver.programs: \\\n  maze \\n\\\n\n", true,
     ListEdit::Refused, "line 2 holds a program list"},
    {"a blank before the colon", "timeout: 0:05:00\nprograms : \\\n  maze \\n\\\n\n", true, ListEdit::Refused,
     "line 2 holds a program list"},
    {"a comment going on into the list", "timeout: 0:05:00\n# my savers \\\nprograms: \\\n  maze \\n\\\n\n", true,
     ListEdit::Refused, "line 3 holds a program list that XScreenSaver does not read (the line before goes on"},
    {"a YAML file", "name: corvane\nversion: 2\nitems:\n  - a: b\n", true, ListEdit::Refused,
     "not an XScreenSaver settings file"},
    {"the password file", "root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534:nobody:/nonexistent:/bin/false\n",
     true, ListEdit::Refused, "line 1 sets \"root\""},
    {"last entry cut off by a blank line", "programs: \\\n  maze \\n\\\n  qix \\\n\n", true, ListEdit::Refused,
     "line 3) is not closed"},
};

// The new line's ending depends on how the list ended before. For "programs: maze --root" nothing
// continued the list, so " \n\" is added to that line and the new one ends in "\n" alone. When the
// last entry already ended in "\n\", the new line takes the same ending and the blank line after
// it still closes the list.
TEST(XScreenSaverList, AddsTheLineAfterTheLastEntryKeepingEveryOtherByte) {
    for (const AddCase& c : kAddCases) {
        SCOPED_TRACE(c.what);
        std::string out, error;
        const ListEdit result = AddProgram(c.text, c.exists, kLine, out, error);
        // Compared as ints, so that a failure prints the two values as plain numbers.
        EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result)) << error;
        // With the wrong result, expected may be of the other kind, a text instead of an error
        // part, so comparing it would only add noise.
        if (result != c.result) continue;
        if (result == ListEdit::Changed) {
            // The whole text is compared, so a change to any byte outside the added line shows.
            EXPECT_EQ(out, c.expected);
        }
        if (result == ListEdit::Refused) {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
            // The error goes to the user as one line, even when it speaks of text from the file.
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

// Runs the rows of the add table that change the text through AddProgram and then RemoveProgram,
// so a new row there is tested for removal as well. This covers the endings too: a " \n\" added to
// the user's last entry has to go again with the line.
TEST(XScreenSaverList, RemovingWhatWasAddedGivesTheTextBack) {
    for (const AddCase& c : kAddCases) {
        if (c.result != ListEdit::Changed) continue;
        SCOPED_TRACE(c.what);
        std::string added, back, error;
        bool remove = false;
        // A failure is recorded and the loop goes on, where an ASSERT would leave the remaining
        // rows untested.
        if (AddProgram(c.text, c.exists, kLine, added, error) != ListEdit::Changed) {
            ADD_FAILURE() << "not added: " << error;
            continue;
        }
        if (RemoveProgram(added, kLine, back, remove, error) != ListEdit::Changed) {
            ADD_FAILURE() << "not taken out again: " << error;
            continue;
        }
        // The flag asks the caller to delete the file, and is right only when the install had
        // created it. A file that was there but empty must come back as an empty file.
        EXPECT_EQ(remove, !c.exists);
        // When the file is to be deleted, the text that is left does not matter.
        if (!c.exists) continue;
        // A newline the file lacked after a line it continued stays added; all else is as it was.
        const bool newlineAdded = !c.text.empty() && c.text.back() != '\n' && added.back() == '\n';
        // For example, "lock: False" without a newline comes back as "lock: False\n", since the
        // marked list had to start on a line of its own. A list ending in an unfinished "  maze
        // --root" gets its line added without a final newline, and so comes back exactly.
        EXPECT_EQ(back, newlineAdded ? c.text + "\n" : c.text);
    }
}

// One text given to RemoveProgram; expected is again the new text or a part of the error, and is
// not compared for Unchanged.
struct RemoveCase {
    const char* what;
    std::string text;
    ListEdit result;
    std::string expected;
};

// Removal is stricter than the check for "there already". An unticked entry, one with a visual or
// one with other options stops an install from adding a second line, yet uninstall leaves it, as
// it is not the line install writes. Blanks do not count: the settings program pads the line anew,
// and it is still taken out. When the line is there twice, both go.
const RemoveCase kRemoveCases[] = {
    {"as the settings program rewrites it",
     kSettingsHead + "\t\t\t\t\"Corvane XE\"  corvane --root\t\t    \\n\\\n" + kSettingsTail, ListEdit::Changed,
     kSettings},
    {"twice, between others", "programs: \\\n  maze \\n\\\n" + kOurs + "  qix \\n\\\n" + kOurs + "\n",
     ListEdit::Changed, "programs: \\\n  maze \\n\\\n  qix \\n\\\n\n"},
    {"the user's own, unticked", "programs: \\\n  maze \\n\\\n- \"Corvane XE\" corvane --root \\n\\\n  qix \\n\\\n\n",
     ListEdit::Unchanged, ""},
    {"the user's own, other options", "programs: \\\n  \"Corvane XE\" corvane --root --no-rotation \\n\\\n\n",
     ListEdit::Unchanged, ""},
    {"the user's own, with a visual", "programs: \\\n  GL: \"Corvane XE\" corvane --root \\n\\\n\n",
     ListEdit::Unchanged, ""},
    {"the user's own, by another name", "programs: \\\n  \"Mine\" corvane --root \\n\\\n\n", ListEdit::Unchanged,
     ""},
    {"the user's own, on the list's first line", "programs: \"Corvane XE\"  corvane --root \\n\\\n  maze \\n\\\n\n",
     ListEdit::Unchanged, ""},
    {"the user's own, sharing a line", "programs: \\\n  maze \\n \"Corvane XE\" corvane --root \\n\\\n\n",
     ListEdit::Unchanged, ""},
    {"the user's own, continuing an entry", "programs: \\\n  maze \\\n" + kOurs + "\n", ListEdit::Unchanged, ""},
    {"the marked list moved by hand before others", kMarked + "lock: False\n", ListEdit::Changed, "lock: False\n"},
    {"not there", kSettings, ListEdit::Unchanged, ""},
    {"no list", "lock: False\n", ListEdit::Unchanged, ""},
    {"not a settings file", "root:x:0:0:root:/root:/bin/bash\n", ListEdit::Refused, "not an XScreenSaver settings"},
};

TEST(XScreenSaverList, RemovesOnlyWhatInstallAdded) {
    for (const RemoveCase& c : kRemoveCases) {
        SCOPED_TRACE(c.what);
        std::string out, error;
        // Starts as true, so the check below passes only if RemoveProgram itself clears it, on
        // Unchanged and Refused as well.
        bool remove = true;
        const ListEdit result = RemoveProgram(c.text, kLine, out, remove, error);
        EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result)) << error;
        if (result != c.result) continue;
        // No text in this table has the created file's header, so none may lead to the file being
        // deleted, not even where the marked list was all that install had added.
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
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char dir[] = "/tmp/corvane-setup-XXXXXX";
        // A fatal failure in SetUp keeps the test's body from running, so no test works with an
        // empty home.
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        settings = home + "/.xscreensaver";
        // Fixes the mode of new files whatever the caller's umask was: 0666 without 022 is the
        // 0644 that the creation test expects.
        umask(022);
    }
    void TearDown() override { std::system(("rm -rf '" + home + "'").c_str()); }

    // Gives "" for a missing file as well as for an empty one; where the difference matters the
    // tests look at Files() too.
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Replaces what was there. The stream is a temporary, closed at the end of the statement, so
    // the text is in the file before the next call reads it.
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Permission bits without the file type, or 0 when there is no such file. It follows links, so
    // it gives the mode of the file a link names.
    static mode_t Mode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // All names in the home except "." and "..", hidden ones included. Comparing the full list is
    // how the tests notice a leftover temporary file or a backup that should not be there.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(home.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.' || std::string(e->d_name).size() > 2) names.push_back(e->d_name);
            closedir(d);
        }
        // readdir gives names in no set order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Returns what the program would exit with: 0 for done or nothing to do, 1 for an error.
    // Either way message holds the text for the user, which the tests print when a check fails.
    int Run(SetupAction action) { return SetUpXScreenSaver(action, home, kLine, message); }

    std::string home, settings, message;
};

TEST_F(XScreenSaverSetupTest, CreatesTheFileAndUninstallTakesItAway) {
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;
    EXPECT_EQ(Read(settings), std::string(kCreatedFileHeader) + kMarked);
    EXPECT_EQ(Mode(settings), 0644u);
    // There was nothing to save before the install, so no backup appears.
    EXPECT_EQ(Files(), std::vector<std::string>{".xscreensaver"});
    ASSERT_EQ(Run(SetupAction::Uninstall), 0) << message;
    // Uninstall deletes the file it had created, but the text it held stays as the backup.
    EXPECT_EQ(Files(), std::vector<std::string>{".xscreensaver.corvane-backup"});
    EXPECT_EQ(Run(SetupAction::Uninstall), 0) << message;  // nothing to do
}

TEST_F(XScreenSaverSetupTest, KeepsModeAndBackupAndRoundTripsByteForByte) {
    Write(settings, kSettings);
    // Narrower than the 0644 a new file would get, so a mode that was not carried over shows.
    chmod(settings.c_str(), 0600);
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;
    EXPECT_EQ(Read(settings), kSettingsHead + kOurs + kSettingsTail);
    EXPECT_EQ(Mode(settings), 0600u);
    EXPECT_EQ(Read(settings + ".corvane-backup"), kSettings);
    // The backup holds the same settings, so it must not be easier to read than the file was.
    EXPECT_EQ(Mode(settings + ".corvane-backup"), 0600u);
    // Kept for two checks: the second install must not change the text, and the uninstall must
    // back up this text.
    const std::string installed = Read(settings);
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;  // there already
    EXPECT_NE(message.find("already"), std::string::npos) << message;
    EXPECT_EQ(Read(settings), installed);
    ASSERT_EQ(Run(SetupAction::Uninstall), 0) << message;
    EXPECT_EQ(Read(settings), kSettings);
    EXPECT_EQ(Mode(settings), 0600u);
    // The backup is from just before the last change, not from before the first one: uninstall has
    // replaced the original text with the installed one.
    EXPECT_EQ(Read(settings + ".corvane-backup"), installed);
    EXPECT_EQ(Files(), (std::vector<std::string>{".xscreensaver", ".xscreensaver.corvane-backup"}));
}

TEST_F(XScreenSaverSetupTest, RunByRootOnAUsersFileTheFilesStayTheUsers) {
    // Only root can give files to another user, so for anyone else the test is skipped and does
    // not fail.
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    Write(settings, kSettings);
    // The home changes hands as well as the file, since the work is done as the home's owner.
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(settings.c_str(), 65534, 65534), 0);
    for (SetupAction action : {SetupAction::Install, SetupAction::Uninstall}) {
        ASSERT_EQ(Run(action), 0) << message;
        // Both files are written anew in each round, so each could end up as root's; the loop
        // checks them after install and again after uninstall.
        for (const std::string& path : {settings, settings + ".corvane-backup"}) {
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 65534u) << path;
            EXPECT_EQ(st.st_gid, 65534u) << path;
        }
    }
}

// The user's link to a file of root's elsewhere: root, working for that user,
// can do no more with it than the user could.
TEST_F(XScreenSaverSetupTest, RunByRootALinkToRootsFileIsNotFollowedWithRootsRights) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    // A second folder outside the home, which stays root's because the test creates it as root.
    char dir[] = "/tmp/corvane-root-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string rootsFile = std::string(dir) + "/settings";
    Write(rootsFile, kSettings);
    // mkdtemp makes the folder with mode 0700. Opened to 0755, it lets the user read the file but
    // write nothing beside it, so it is the writing that has to fail.
    ASSERT_EQ(chmod(dir, 0755), 0);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(symlink(rootsFile.c_str(), settings.c_str()), 0);
    for (SetupAction action : {SetupAction::Install, SetupAction::Uninstall}) {
        // Install would have to write there and fails with 1. Uninstall only reads, finds no line
        // of the program's in kSettings, and ends with 0 as nothing is to be done.
        EXPECT_EQ(Run(action), action == SetupAction::Install ? 1 : 0) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_EQ(Read(rootsFile), kSettings);
    }
    // Counts the entries because the file's unchanged text would not show a backup or a temporary
    // file left next to it.
    DIR* d = opendir(dir);
    int entries = 0;
    while (readdir(d)) ++entries;
    closedir(d);
    EXPECT_EQ(entries, 3) << "a file was written beside root's";  // ".", ".." and the file
    // The rights given up for the edit must come back even after a failed run, or the clean-up
    // below could not delete root's folder.
    EXPECT_EQ(geteuid(), 0u);  // root again afterwards
    // This folder is not under home, so TearDown does not reach it.
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

TEST_F(XScreenSaverSetupTest, EditsTheFileALinkNamesAndKeepsTheLink) {
    ASSERT_EQ(mkdir((home + "/dotfiles").c_str(), 0755), 0);
    Write(home + "/dotfiles/xscreensaver", kSettings);
    // The target is relative and counts from the link's own folder, not from the directory the
    // test runs in.
    ASSERT_EQ(symlink("dotfiles/xscreensaver", settings.c_str()), 0);
    ASSERT_EQ(Run(SetupAction::Install), 0) << message;
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and describe the file it names.
    // Putting a new file in the link's place would fail the next check.
    ASSERT_EQ(lstat(settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(home + "/dotfiles/xscreensaver"), kSettingsHead + kOurs + kSettingsTail);
    // The backup is placed beside the real file and named after it, not beside the link.
    EXPECT_EQ(Read(home + "/dotfiles/xscreensaver.corvane-backup"), kSettings);
}

// What another writer saved after the read is what stays, whatever the edit was.
TEST_F(XScreenSaverSetupTest, AFileChangedSinceItWasReadIsLeftAsTheOtherWriterLeftIt) {
    struct Case {
        const char* what;
        bool existed;  // when it was read
        bool remove;
        const char* now;  // what the other writer left (nullptr: no file)
    };
    // Each row differs from what was read, either in the text "timeout: 0:30:00\n" or in whether
    // the file exists. In the "created meanwhile" row the file was missing when read, so its mere
    // presence is the change.
    const Case cases[] = {
        {"replaced by another version", true, false, "timeout: 0:45:00\n"},
        {"removed meanwhile", true, false, nullptr},
        {"created meanwhile", false, false, "timeout: 0:45:00\n"},
        {"changed before it was to be removed", true, true, "timeout: 0:45:00\n"},
    };
    const platform::FileOwner owner = platform::NewFileOwner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the file of the row before; on the first round there is none, and the failed
        // call does no harm.
        std::remove(settings.c_str());
        if (c.now) Write(settings, c.now);
        std::string error;
        EXPECT_EQ(platform::ReplaceFileIfUnchanged(settings, c.existed, "timeout: 0:30:00\n", c.remove, "edited\n",
                                                   owner, error),
                  platform::Replacement::Changed)
            << error;
        EXPECT_EQ(Read(settings), c.now ? c.now : "");
        // Reading gives "" for a missing file too, so the list of names shows that a removed file
        // was not created again and that no temporary file stayed behind.
        EXPECT_EQ(Files(), c.now ? std::vector<std::string>{".xscreensaver"} : std::vector<std::string>{});
    }
    // The counterpart: with the text on disk equal to what was read, the same call must replace
    // it, so the rows above do not pass just because nothing is ever written.
    Write(settings, "timeout: 0:30:00\n");
    std::string error;
    EXPECT_EQ(platform::ReplaceFileIfUnchanged(settings, true, "timeout: 0:30:00\n", false, "edited\n", owner, error),
              platform::Replacement::Done);
    EXPECT_EQ(Read(settings), "edited\n");
    EXPECT_EQ(Files(), std::vector<std::string>{".xscreensaver"});
}

TEST_F(XScreenSaverSetupTest, BadInputIsOneLineAndLeavesEverythingAsItWas) {
    struct Bad {
        const char* what;
        // Puts the bad input in place of the settings file; run once for each row, after the one
        // before has been cleared away.
        std::function<void()> make;
        const char* errorPart;
    };
    // The length is given because a string made from a bare literal would end at the NUL: 11
    // characters, the newline and the NUL make 13.
    const std::string nul("lock: False\n\0", 13);
    const Bad cases[] = {
        {"the password file", [&] { Write(settings, "root:x:0:0:root:/root:/bin/bash\n"); }, "not an XScreenSaver"},
        {"binary", [&] { Write(settings, nul); }, "NUL"},
        {"a folder", [&] { mkdir(settings.c_str(), 0755); }, "not a regular file"},
        {"a link to nothing", [&] { symlink("missing", settings.c_str()); }, "cannot follow"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        // One row leaves a folder and another a link, so this takes away whatever is there; for a
        // link, rm removes the link itself.
        std::system(("rm -rf '" + settings + "'").c_str());
        c.make();
        const std::string before = Read(settings);
        // Read cannot show a folder or a dangling link, so the list of names is what proves those
        // are still there.
        const std::vector<std::string> files = Files();
        for (SetupAction action : {SetupAction::Install, SetupAction::Uninstall}) {
            // Uninstall refuses the same inputs as install, and does not report that there was
            // nothing to do.
            EXPECT_EQ(Run(action), 1);
            EXPECT_NE(message.find(c.errorPart), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_EQ(Read(settings), before);
            // No backup either: the input is refused before anything is written.
            EXPECT_EQ(Files(), files);
        }
    }
    // Without a home there is no path to work on, so the call fails and the message names the
    // variable to set.
    EXPECT_EQ(SetUpXScreenSaver(SetupAction::Install, "", kLine, message), 1);
    EXPECT_NE(message.find("HOME"), std::string::npos);
}

}  // namespace
