// The settings file beside the executable: its path, what loading makes of
// each content, what saving writes, and the errors with their exact texts.
// Portable test code; runs natively and under Wine (Windows sharing rules).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "TCorvane.h"
#include "platform/Application.h"
#include "platform/FileStream.h"
#include "platform/testing/Faults.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsPath, IsTheExecutablesDirectoryAndCorvaneIni) {
    // Each pair gives the executable's full name and the settings path expected from it, so the
    // rule can be checked without running from those places.
    struct Case {
        const char* exe;
        const char* path;
    };
#ifdef _WIN32
    // Two inputs have no separator before the file name, yet the result always gets one:
    // "C:Corvane.scr" becomes "C:\Corvane.ini", and a bare "Corvane.scr" becomes "\Corvane.ini",
    // in the root rather than the current directory.
    const Case cases[] = {
        {R"(C:\Savers\Corvane.scr)", R"(C:\Savers\Corvane.ini)"},
        {R"(C:\Corvane.scr)", R"(C:\Corvane.ini)"},
        {R"(\\server\share\Corvane.scr)", R"(\\server\share\Corvane.ini)"},
        {R"(C:Corvane.scr)", R"(C:\Corvane.ini)"},
        {"Corvane.scr", R"(\Corvane.ini)"},
    };
#else
    const Case cases[] = {
        {"/opt/savers/Corvane.scr", "/opt/savers/Corvane.ini"},
        {"/Corvane.scr", "/Corvane.ini"},
        {"Corvane.scr", "/Corvane.ini"},
    };
#endif
    for (const Case& c : cases) EXPECT_EQ(SettingsPathFor(c.exe), c.path) << c.exe;
}

// Gives each test a clean settings path and fresh engines that load from it. The tests share one
// real file beside the executable, so two of them must not run at the same time in the same
// folder.
struct SettingsFile : ::testing::Test {
    const fs::path path = fs::u8path(SettingsPathFor(Application->ExeName()));

    void SetUp() override { Remove(); }
    void TearDown() override {
        // Faults are global to the process; one still armed after a failed test would otherwise
        // hit the next test's file operations.
        platform::faults::Reset();
        Remove();
    }
    void Remove() {
        std::error_code ec;
        // ReadOnlyFileLoadsButCannotBeSaved takes the write permission away, and Windows refuses
        // to delete a read-only file, so it is given back first.
        if (fs::exists(path, ec)) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
        // One test puts a directory at this path, which remove_all deletes as well; with the error
        // code, an absent path is no failure.
        fs::remove_all(path, ec);
    }
    void Write(const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on file and no
        // handle is left when an engine loads. Binary mode keeps Windows from translating line
        // ends.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read() {
        std::ifstream in(path, std::ios::binary);
        // A missing file also reads as an empty string, so tests that care about the difference
        // ask fs::exists.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Construction is what loads the file, so a load error is thrown from this call and later
    // changes to the file need a new engine.
    std::unique_ptr<TCorvane> Engine() { return std::make_unique<TCorvane>(&image, false, TCorvane::SettingsSource::File); }
    TImage image{nullptr};
};

// The build puts this test's executable alone in a folder named "settings".
TEST_F(SettingsFile, PathIsBesideTheRunningExecutable) {
    const fs::path used = fs::u8path(Engine()->SettingsPath());
    EXPECT_EQ(used.filename().u8string(), "Corvane.ini");
    EXPECT_EQ(used.parent_path().filename().u8string(), "settings");
    EXPECT_TRUE(fs::exists(used.parent_path() / "settings_test") ||
                fs::exists(used.parent_path() / "settings_test.exe"))
        << used.u8string();
}

TEST_F(SettingsFile, LoadingReadsTheFirstByteAndSavingWritesItBackAlone) {
    struct Case {
        const char* what;
        std::string content;  // empty with `missing`: no file at all
        bool missing;
        bool rotation;
        std::string saved;  // the file after SaveSettings
    };
    // Zero bytes are built as std::string(1, '\0') because the literal "\0" would convert to an
    // empty string. The loaded byte is kept as it is: "1" (0x31) means rotation on and is saved as
    // 0x31, not 0x01. Ten bytes starting with 0x00 shrink to that single byte.
    const Case cases[] = {
        {"no file", "", true, true, std::string(1, '\x01')},
        {"empty file", "", false, true, std::string(1, '\x01')},
        {"0x00", std::string(1, '\0'), false, false, std::string(1, '\0')},
        {"0x01", "\x01", false, true, "\x01"},
        {"0x31", "1", false, true, "1"},
        {"0xFF", "\xFF", false, true, "\xFF"},
        {"ten bytes after 0x00", std::string(1, '\0') + "123456789", false, false, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        Remove();
        if (!c.missing) Write(c.content);
        auto engine = Engine();
        EXPECT_EQ(engine->GetRotation(), c.rotation) << c.what;
        if (c.missing) {
            // Checked before SaveSettings, which creates the file.
            EXPECT_FALSE(fs::exists(path)) << c.what << ": loading must not create the file";
        }
        engine->SaveSettings();
        EXPECT_EQ(Read(), c.saved) << c.what;
    }
}

TEST_F(SettingsFile, SetRotationChangesOnlyWhatTheNextSaveWrites) {
    Write(std::string(1, '\0'));
    auto engine = Engine();
    engine->SetRotation(true);
    EXPECT_EQ(Read(), std::string(1, '\0'));
    engine->SaveSettings();
    EXPECT_EQ(Read(), "\x01");
}

void ExpectFileError(const Exception& e, const char* verb, const fs::path& path) {
    const std::string prefix = std::string("Cannot ") + verb + " file \"" + ExpandFileName(path.u8string()) + "\". ";
    // rfind with position 0 matches only at the start of the message. The assertion leaves this
    // helper on a mismatch, before substr could be given an offset past the end.
    ASSERT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
    const std::string reason = e.Message().substr(prefix.size());
    // The reason's wording is left open; only its shape is checked: present, with no full stop or
    // blank at its end.
    EXPECT_FALSE(reason.empty()) << e.Message();
    EXPECT_NE(reason.back(), '.') << e.Message();
    EXPECT_NE(reason.back(), ' ') << e.Message();
}

TEST_F(SettingsFile, DirectoryOfThatNameLoadsAsRotationOnAndCannotBeSaved) {
    fs::create_directory(path);
    auto engine = Engine();
    EXPECT_TRUE(engine->GetRotation());
    try {
        engine->SaveSettings();
        FAIL() << "saved over a directory";
    } catch (const EFCreateError& e) {
        ExpectFileError(e, "create", path);
    }
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(SettingsFile, FileHeldOpenElsewhereCannotBeLoadedOrSaved) {
    Write(std::string(1, '\0'));
    // Loaded before the holder opens the file, since loading is refused while it is held.
    auto engine = Engine();
    engine->SetRotation(true);
    {
        // The inner block ends the hold, so that Read below can open the file again.
        TFileStream holder(path.u8string(), fmOpenRead);
        try {
            Engine();
            FAIL() << "loaded a file held open";
        } catch (const EFOpenError& e) {
            ExpectFileError(e, "open", path);
        }
        try {
            engine->SaveSettings();
            FAIL() << "saved a file held open";
        } catch (const EFCreateError& e) {
            ExpectFileError(e, "create", path);
        }
    }
    EXPECT_EQ(Read(), std::string(1, '\0'));
    // A failed save leaves the engine's own setting as it was set.
    EXPECT_TRUE(engine->GetRotation());
}

TEST_F(SettingsFile, ReadOnlyFileLoadsButCannotBeSaved) {
    Write(std::string(1, '\0'));
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    {
        // The superuser of a POSIX system writes any file: nothing to prove there.
        std::ofstream probe(path, std::ios::app);
        // Append mode leaves the content alone if the probe does open. TearDown still runs after
        // the skip.
        if (probe) GTEST_SKIP() << "this user can write read-only files";
    }
    auto engine = Engine();
    EXPECT_FALSE(engine->GetRotation());
    engine->SetRotation(true);
    try {
        engine->SaveSettings();
        FAIL() << "saved a read-only file";
    } catch (const EFCreateError& e) {
        ExpectFileError(e, "create", path);
    }
    EXPECT_EQ(Read(), std::string(1, '\0'));
}

// A byte that does not reach the file is reported, not lost without a word:
// a write that transfers nothing (disk full) and a close that fails alike.
TEST_F(SettingsFile, AFailedWriteOrCloseIsAStreamWriteErrorAndTheNextSaveWorks) {
    struct Case {
        const char* what;
        void (*arm)(int skip, int count);
    };
    const Case cases[] = {
        {"write", platform::faults::FailFileWrites},
        {"close", platform::faults::FailFileCloses},
    };
    for (const Case& c : cases) {
        Remove();
        Write(std::string(1, '\0'));
        auto engine = Engine();
        engine->SetRotation(true);
        // Skip 0, count 1: the first such operation fails and the following ones succeed. Armed
        // after the engine has loaded, so the one fault is left for SaveSettings.
        c.arm(0, 1);
        try {
            engine->SaveSettings();
            // Unlike FAIL, this does not return, so the remaining checks and the other case still
            // run.
            ADD_FAILURE() << c.what << ": the failed save was reported as done";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error") << c.what;
        }
        EXPECT_TRUE(engine->GetRotation()) << c.what;
        engine->SaveSettings();  // the fault has passed: saving again works
        EXPECT_EQ(Read(), "\x01") << c.what;
    }
}

TEST(FileStream, AClosedStreamTransfersNothingAndClosesOnce) {
    const fs::path file = fs::u8path(SettingsPathFor(Application->ExeName())).replace_filename("stream-close.tmp");
    {
        TFileStream stream(file.u8string(), fmCreate);
        const char byte = 'x';
        EXPECT_EQ(stream.Write(&byte, 1), 1);
        EXPECT_TRUE(stream.Close());
        // Closing again reports success and does nothing more; the destructor then meets a stream
        // that is already closed.
        EXPECT_TRUE(stream.Close());
        EXPECT_EQ(stream.Write(&byte, 1), 0);
        char back = 0;
        EXPECT_EQ(stream.Read(&back, 1), 0);
    }
    // One byte, from the first Write only. The block has ended by now, so no stream is open when
    // the file is measured and removed.
    EXPECT_EQ(fs::file_size(file), 1u);
    fs::remove(file);
}

}  // namespace
