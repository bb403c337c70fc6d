// The Windows side of the MSI's screen-saver choice through the system's own
// calls: which SCRNSAVE.EXE values name the package's program file (every
// spelling of it, other files, other types), the value written for it, and
// values of every type kept whole in the registry.
// Windows only; depends on nothing of the program the package installs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "windows_choice.h"

namespace corvane::choice {
namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
RegistryValue Sz(const std::wstring& text) { return RegistryValue::String(U16(text)); }
RegistryValue ExpandSz(const std::wstring& text) { return RegistryValue::String(U16(text), kRegExpandString); }

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
    return text;
}

std::wstring Slashed(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\\') c = L'/';
    return text;
}

std::wstring ShortPath(const std::wstring& path) {
    wchar_t out[MAX_PATH];
    const DWORD n = GetShortPathNameW(path.c_str(), out, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(out, n) : path;
}

bool PutFile(const std::wstring& path, const char* content) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
    CloseHandle(file);
    return ok;
}

// A folder with a blank in its name, as a user's profile may have, holding
// "Corvane XE\Corvane.scr" (the package's program), "Corvane XE\other.scr"
// and "Other\Corvane.scr"; removed with the object.
class Folder {
public:
    Folder() {
        wchar_t temp[MAX_PATH];
        const DWORD n = GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp, n) + L"corvane choice " + std::to_wstring(GetCurrentProcessId());
        program = root + L"\\Corvane XE\\Corvane.scr";
        sibling = root + L"\\Corvane XE\\other.scr";
        namesake = root + L"\\Other\\Corvane.scr";
        ok = CreateDirectoryW(root.c_str(), nullptr) && CreateDirectoryW((root + L"\\Corvane XE").c_str(), nullptr) &&
             CreateDirectoryW((root + L"\\Other").c_str(), nullptr) && PutFile(program, "ours") &&
             PutFile(sibling, "sibling") && PutFile(namesake, "namesake");
    }
    ~Folder() {
        for (const std::wstring& file : {program, sibling, namesake}) DeleteFileW(file.c_str());
        for (const std::wstring& dir : {root + L"\\Corvane XE", root + L"\\Other", root}) RemoveDirectoryW(dir.c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::wstring root, program, sibling, namesake;
    bool ok = false;
};

struct Spelling {
    const char* name;
    RegistryValue saver;
    bool ours;
};

// Every spelling of the package's program that the user or another tool may
// have written names it; other files, other value types and nothing do not.
TEST(SaverChoiceWindowsTest, TheProgramIsRecognisedAsAFileNotASpelling) {
    Folder f;
    ASSERT_TRUE(f.ok);
    ASSERT_TRUE(SetEnvironmentVariableW(L"CORVANE_CHOICE_TEST", f.root.c_str()));
    const std::wstring dotted = f.root + L"\\Other\\..\\Corvane XE\\.\\Corvane.scr";
    std::vector<std::uint8_t> raw = Sz(f.program).data;
    const Spelling spellings[] = {
        {"the path as given", Sz(f.program), true},
        {"forward slashes", Sz(Slashed(f.program)), true},
        {"another case", Sz(Upper(f.program)), true},
        {"through . and ..", Sz(dotted), true},
        {"short (8.3) path", Sz(ShortPath(f.program)), true},
        {"with the \\\\?\\ prefix", Sz(L"\\\\?\\" + f.program), true},
        {"REG_EXPAND_SZ", ExpandSz(L"%CORVANE_CHOICE_TEST%\\Corvane XE\\Corvane.scr"), true},
        {"REG_EXPAND_SZ with forward slashes", ExpandSz(L"%CORVANE_CHOICE_TEST%/Corvane XE/Corvane.scr"), true},
        {"another file beside it", Sz(f.sibling), false},
        {"a file of the same name elsewhere", Sz(f.namesake), false},
        {"a file that does not exist", Sz(f.root + L"\\Corvane XE\\gone.scr"), false},
        {"the folder", Sz(f.root + L"\\Corvane XE"), false},
        {"empty", Sz(L""), false},
        {"REG_BINARY of the path", RegistryValue{kRegBinary, raw}, false},
        {"REG_MULTI_SZ of the path", RegistryValue{kRegMultiString, raw}, false},
        {"REG_NONE", RegistryValue{kRegNone, {}}, false},
    };
    WindowsSystem system(f.program, L"", L"");
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(system.NamesOurProgram(s.saver), s.ours);
    }
    // The value written for it names it too, without a blank that the
    // command the system forms with " /s" would split at.
    const RegistryValue written = system.OurProgram();
    EXPECT_EQ(written.type, kRegString);
    ASSERT_TRUE(written.Text());
    EXPECT_EQ(written.Text()->find(u' '), std::u16string::npos);
    EXPECT_TRUE(system.NamesOurProgram(written));
    SetEnvironmentVariableW(L"CORVANE_CHOICE_TEST", nullptr);
}

// Where the program cannot be opened, its full path is compared in long
// form and without regard to case.
TEST(SaverChoiceWindowsTest, AProgramThatCannotBeOpenedIsComparedByItsFullPath) {
    Folder f;
    ASSERT_TRUE(f.ok);
    const std::wstring missing = f.root + L"\\Corvane XE\\Missing.scr";
    WindowsSystem system(missing, L"", L"");
    EXPECT_TRUE(system.NamesOurProgram(Sz(missing)));
    EXPECT_TRUE(system.NamesOurProgram(Sz(Slashed(Upper(missing)))));
    EXPECT_TRUE(system.NamesOurProgram(Sz(f.root + L"\\Other\\..\\Corvane XE\\Missing.scr")));
    EXPECT_FALSE(system.NamesOurProgram(Sz(f.program)));
    EXPECT_FALSE(system.NamesOurProgram(Sz(f.root + L"\\Other\\Missing.scr")));
}

// Values of every type go into the registry and come back with their type and
// every byte, and a missing value reads as none. Uses the rollback's copy
// under Corvane's key, and only where no transaction has left one.
TEST(SaverChoiceWindowsTest, ValuesOfEveryTypeComeBackWhole) {
    RegistryStore store;
    if (store.Read(Place::Undo, u"Copied")) GTEST_SKIP() << "a copy of an unfinished transaction is in place";
    std::vector<std::uint8_t> large(70000);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
    const RegistryValue values[] = {
        Sz(L"C:\\Users\\J\u00f6rg\\\u5c4f\u4fdd.scr"),
        ExpandSz(L"%SystemRoot%\\System32\\other.scr"),
        Sz(L""),
        RegistryValue{kRegString, {'1', 0}},  // no terminating null
        RegistryValue::Dword(0),
        RegistryValue{kRegBinary, {0x31, 0x00, 0xFF}},
        RegistryValue{kRegMultiString, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        RegistryValue{kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}},
        RegistryValue{kRegNone, {}},
        RegistryValue{kRegBinary, large},
    };
    for (const RegistryValue& value : values) {
        SCOPED_TRACE("type " + std::to_string(value.type) + ", " + std::to_string(value.data.size()) + " bytes");
        ASSERT_TRUE(store.Write(Place::Undo, u"Test", value));
        EXPECT_EQ(store.Read(Place::Undo, u"Test"), value);
    }
    EXPECT_TRUE(store.Remove(Place::Undo, u"Test"));
    EXPECT_EQ(store.Read(Place::Undo, u"Test"), std::nullopt);
    EXPECT_TRUE(store.Remove(Place::Undo, u"Test"));
    EXPECT_TRUE(store.DiscardUndo());
    EXPECT_EQ(store.Read(Place::Undo, u"Test"), std::nullopt);
}

}  // namespace
}  // namespace corvane::choice
