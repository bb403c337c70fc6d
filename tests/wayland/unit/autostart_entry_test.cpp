// The idle watch's autostart entry: its Exec line as a desktop entry reader
// splits it, where it goes, and writing and removing it in a home folder of
// the test's own: never over a file that is not the program's, never through a
// link that leaves the home folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AutostartEntry.h"

namespace fs = std::filesystem;

namespace {

String Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const String& text) { std::ofstream(path, std::ios::binary) << text; }

// A home folder of the test's own, and a folder beside it (outside it).
class AutostartFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        home = root / "home";
        outside = root / "outside";
        fs::create_directories(home);
        fs::create_directories(outside);
        entry = AutostartEntryPath(home.string(), "");
    }
    void TearDown() override { fs::remove_all(root); }

    int Install(const String& text, String& message) { return InstallAutostartEntry(entry, home.string(), text, message); }
    int Uninstall(String& message) { return UninstallAutostartEntry(entry, home.string(), message); }

    fs::path root, home, outside;
    String entry;
    const String ours = AutostartEntryText("/usr/bin/corvane-wayland", 300, true);
};

TEST(AutostartEntry, ExecArgumentQuotesWhatTheKeyReserves) {
    const struct {
        const char* path;
        const char* written;
    } cases[] = {
        {"/usr/bin/corvane-wayland", "/usr/bin/corvane-wayland"},
        {"/opt/my apps/corvane-wayland", "\"/opt/my apps/corvane-wayland\""},
        {"/a\"b/c", "\"/a\\\\\"b/c\""},
        {"/a$b`c", "\"/a\\\\$b\\\\`c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/x", "\"/100%%/x\""},
        {"/a\nb", "\"/a\\nb\""},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopExecArgument(c.path), c.written) << c.path;
}

TEST(AutostartEntry, TextRunsTheIdleWatchAndCarriesItsMark) {
    const String text = AutostartEntryText("/usr/bin/corvane-wayland", 120, false);
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
    EXPECT_NE(text.find("\nExec=/usr/bin/corvane-wayland --idle 120 --no-rotation\n"), String::npos);
    EXPECT_TRUE(IsOwnAutostartEntry(text));
    EXPECT_FALSE(IsOwnAutostartEntry("[Desktop Entry]\nExec=corvane-wayland --idle 5\n"));
    EXPECT_FALSE(IsOwnAutostartEntry("# X-Corvane-Idle-Watch=true\n"));
}

TEST(AutostartEntry, PathFollowsAnAbsoluteConfigHome) {
    EXPECT_EQ(AutostartEntryPath("/home/u", ""), "/home/u/.config/autostart/corvane-wayland.desktop");
    EXPECT_EQ(AutostartEntryPath("/home/u", "/cfg/"), "/cfg/autostart/corvane-wayland.desktop");
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    EXPECT_EQ(AutostartEntryPath("/home/u", "cfg"), "/home/u/.config/autostart/corvane-wayland.desktop");
}

TEST_F(AutostartFiles, InstallWritesUpdatesAndUninstallRemoves) {
    String message;
    ASSERT_EQ(Install(ours, message), 0) << message;
    EXPECT_EQ(Read(entry), ours);
    struct stat st {};
    ASSERT_EQ(stat((home / ".config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Install(ours, message), 0);
    EXPECT_NE(message.find("nothing changed"), String::npos) << message;
    const String shorter = AutostartEntryText("/usr/bin/corvane-wayland", 60, true);
    ASSERT_EQ(Install(shorter, message), 0) << message;
    EXPECT_EQ(Read(entry), shorter);
    ASSERT_EQ(Uninstall(message), 0) << message;
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(Uninstall(message), 0);
    EXPECT_NE(message.find("nothing changed"), String::npos) << message;
}

TEST_F(AutostartFiles, AFileThatIsNotOursIsLeftAsItIs) {
    fs::create_directories(fs::path(entry).parent_path());
    const String theirs = "[Desktop Entry]\nType=Application\nExec=their-program\n";
    Write(entry, theirs);
    String message;
    EXPECT_EQ(Install(ours, message), 1);
    EXPECT_NE(message.find("not Corvane's own entry"), String::npos) << message;
    EXPECT_EQ(message.find('\n'), String::npos);
    EXPECT_EQ(Uninstall(message), 1);
    EXPECT_EQ(Read(entry), theirs);
}

TEST_F(AutostartFiles, LinksAreFollowedInsideHomeOnly) {
    fs::create_directories(fs::path(entry).parent_path());
    // Outside home: refused, whether the file there exists or not.
    for (bool exists : {false, true}) {
        const fs::path target = outside / "entry.desktop";
        if (exists) Write(target, ours);
        fs::remove(entry);
        fs::create_symlink(target, entry);
        String message;
        EXPECT_EQ(Install(AutostartEntryText("/x", 5, true), message), 1) << exists;
        // A dangling link cannot be followed at all; one to a file is refused for where it leads.
        EXPECT_NE(message.find(exists ? "outside" : "cannot follow the link"), String::npos) << message;
        EXPECT_EQ(Uninstall(message), 1) << exists;
        EXPECT_EQ(fs::exists(target), exists);
        if (exists) {
            EXPECT_EQ(Read(target), ours);
        }
    }
    // Inside home (a folder of dotfiles): written and removed through the link.
    const fs::path dotfiles = home / "dotfiles";
    fs::create_directories(dotfiles);
    Write(dotfiles / "corvane.desktop", ours);
    fs::remove(entry);
    fs::create_symlink(dotfiles / "corvane.desktop", entry);
    String message;
    const String shorter = AutostartEntryText("/usr/bin/corvane-wayland", 60, true);
    ASSERT_EQ(Install(shorter, message), 0) << message;
    EXPECT_TRUE(fs::is_symlink(entry));
    EXPECT_EQ(Read(dotfiles / "corvane.desktop"), shorter);
    ASSERT_EQ(Uninstall(message), 0) << message;
    EXPECT_FALSE(fs::exists(dotfiles / "corvane.desktop"));
}

}  // namespace
