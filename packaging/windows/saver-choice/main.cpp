// corvane-saver-choice: run by the MSI (from its Binary table), inside its
// transaction, to make Corvane the user's screen saver on the first install,
// to give the user's own choice back on uninstall, and to undo either step
// when the transaction fails. Windows only; depends on nothing of the program
// it installs.
//
//   corvane-saver-choice first|give-back|rollback|commit "<folder>\Corvane.scr" PRODUCT_CODE COMPONENT_CODE
//
// The rules are in saver_choice.h. Exit code 0 on success, 1 when a value
// could not be written, 2 on bad use.
#include <windows.h>

#include <string>

#include "saver_choice.h"
#include "windows_choice.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Run from a temporary folder: no DLL is taken from there.
    using SetDefaultDirectoriesFn = BOOL(WINAPI*)(DWORD flags);
    if (const auto setDefault = reinterpret_cast<SetDefaultDirectoriesFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");
    if (__argc != 5 || !__wargv[2][0]) return 2;
    const std::wstring word = __wargv[1];
    const auto step = corvane::choice::ParseStep(std::u16string(word.begin(), word.end()));
    if (!step) return 2;
    corvane::choice::RegistryStore store;
    corvane::choice::WindowsSystem system(__wargv[2], __wargv[3], __wargv[4]);
    return corvane::choice::Run(*step, store, system) ? 0 : 1;
}
