// The program's DLL search: restricted to the system folder, and the DLLs it
// loads at run time taken from there only. Win32 backend only.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Makes the system folder the only place the process looks for DLLs loaded
// after this call, where the system offers it (SetDefaultDllDirectories:
// Windows 8 and later, Windows 7 with its loader update); elsewhere at least
// takes the current folder out of the search.
void RestrictLibrarySearchToSystem();

// The DLL `name` from the system folder (never one beside the program or in
// the current folder), loaded or already loaded; null when it cannot be had.
HMODULE LoadSystemLibrary(const wchar_t* name);

// comctl32: version 6 from the side-by-side store where the program's
// manifest binds it, else the system folder's. Loaded at run time, not
// imported: the system's comctl32 loads uxtheme as it starts, and before the
// search is restricted that uxtheme would be the one beside the program.
HMODULE LoadCommonControlsLibrary();

}  // namespace platform::win32
