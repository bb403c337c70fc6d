// corvane-saver-choice: run by the MSI (from its Binary table) to make Corvane
// the user's screen saver on install and to give the user's own choice back on
// uninstall, telling the running system of each change. Windows only; depends
// on nothing of the program it installs.
//
//   corvane-saver-choice install   "<folder>\Corvane.scr"
//   corvane-saver-choice uninstall "<folder>\Corvane.scr"
//
// install: the first install keeps the user's SCRNSAVE.EXE and
// ScreenSaveActive (or that there was none) under Corvane's own key; an
// upgrade or a repeated install keeps what is kept. Then Corvane.scr, by its
// short path, becomes the screen saver and the saver is made active.
// uninstall: only when SCRNSAVE.EXE still names this Corvane.scr are the kept
// values put back (a value that was not there is removed); a choice the user
// made since is left alone. What was kept is forgotten either way.
// Exit code 0 on success, 1 when a value could not be written, 2 on bad use.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "registry_value.h"

namespace {

const wchar_t kDesktop[] = L"Control Panel\\Desktop";
const wchar_t kOurKey[] = L"Software\\Corvane\\Corvane XE";
const wchar_t kSaver[] = L"SCRNSAVE.EXE";
const wchar_t kActive[] = L"ScreenSaveActive";
// Under Corvane's key: the user's values from before the first install, and
// the mark that they were kept (absent values: there was none).
const wchar_t kKeptSaver[] = L"PreviousSCRNSAVE.EXE";
const wchar_t kKeptActive[] = L"PreviousScreenSaveActive";
const wchar_t kKept[] = L"PreviousChoiceKept";

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The path as GetLongPathNameW or GetShortPathNameW gives it; the path itself
// when they cannot.
std::wstring ConvertedPath(DWORD(WINAPI* convert)(LPCWSTR, LPWSTR, DWORD), const std::wstring& path) {
    const DWORD n = convert(path.c_str(), nullptr, 0);
    if (n == 0) return path;
    std::wstring converted(n, L'\0');
    const DWORD written = convert(path.c_str(), converted.data(), n);
    if (written == 0 || written >= n) return path;
    converted.resize(written);
    return converted;
}

std::wstring LongPath(const std::wstring& path) { return ConvertedPath(GetLongPathNameW, path); }

// The short (8.3) path, without blanks, so that the command the system forms
// from it and " /s" cannot split; the path itself where the volume has none.
std::wstring ShortPath(const std::wstring& path) { return ConvertedPath(GetShortPathNameW, path); }

// Whether SCRNSAVE.EXE names our Corvane.scr, by its short or long path, in any case.
bool NamesOurs(const std::optional<corvane::RegistryValue>& saver, const std::wstring& ours) {
    if (!saver) return false;
    const std::optional<std::wstring> text = saver->Text();
    if (!text || text->empty()) return false;
    const std::wstring named = Lower(LongPath(*text));
    return named == Lower(LongPath(ours)) || Lower(*text) == Lower(ShortPath(ours)) || Lower(*text) == Lower(ours);
}

// Tells the running system, as the Screen Saver Settings page does: the
// active flag set through the system (which writes ScreenSaveActive) and a
// settings-changed notice sent to every window.
void Announce(bool active) {
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

int Install(const std::wstring& ours) {
    corvane::RegistryKey desktop(HKEY_CURRENT_USER, kDesktop, true);
    corvane::RegistryKey our(HKEY_CURRENT_USER, kOurKey, true);
    if (!desktop.Open() || !our.Open()) return 1;
    if (!our.Read(kKept)) {
        const auto saver = desktop.Read(kSaver);
        // Corvane already chosen (installed by an older package that kept
        // nothing): there is no earlier choice to keep.
        if (!NamesOurs(saver, ours)) {
            const auto active = desktop.Read(kActive);
            if (saver && !our.Write(kKeptSaver, *saver)) return 1;
            if (active && !our.Write(kKeptActive, *active)) return 1;
        }
        if (!our.Write(kKept, corvane::RegistryValue::String(L"1"))) return 1;
    }
    if (!desktop.Write(kSaver, corvane::RegistryValue::String(ShortPath(ours)))) return 1;
    if (!desktop.Write(kActive, corvane::RegistryValue::String(L"1"))) return 1;
    Announce(true);
    return 0;
}

int Uninstall(const std::wstring& ours) {
    corvane::RegistryKey desktop(HKEY_CURRENT_USER, kDesktop, true);
    corvane::RegistryKey our(HKEY_CURRENT_USER, kOurKey, false);
    if (!desktop.Open()) return 1;
    const bool haveOurs = our.Open();
    const auto keptSaver = haveOurs ? our.Read(kKeptSaver) : std::nullopt;
    const auto keptActive = haveOurs ? our.Read(kKeptActive) : std::nullopt;
    int status = 0;
    if (NamesOurs(desktop.Read(kSaver), ours)) {
        const bool saverBack = keptSaver ? desktop.Write(kSaver, *keptSaver) : desktop.Remove(kSaver);
        // The flag as the system knows it: off without a saver; else as kept.
        const std::optional<std::wstring> activeText = keptActive ? keptActive->Text() : std::nullopt;
        Announce(keptSaver && (!activeText || *activeText != L"0"));
        const bool activeBack = keptActive ? desktop.Write(kActive, *keptActive) : desktop.Remove(kActive);
        if (!saverBack || !activeBack) status = 1;
    }
    if (haveOurs)
        for (const wchar_t* name : {kKeptSaver, kKeptActive, kKept})
            if (!our.Remove(name)) status = 1;
    return status;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Run from a temporary folder: no DLL is taken from there.
    using SetDefaultDirectoriesFn = BOOL(WINAPI*)(DWORD flags);
    if (const auto setDefault = reinterpret_cast<SetDefaultDirectoriesFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");
    if (__argc != 3 || !__wargv[2][0]) return 2;
    const std::wstring command = __wargv[1], ours = __wargv[2];
    if (command == L"install") return Install(ours);
    if (command == L"uninstall") return Uninstall(ours);
    return 2;
}
