// --install-xscreensaver and --uninstall-xscreensaver: the program's line put
// into or taken out of the user's ~/.xscreensaver, the previous file kept
// beside it, the new one written whole or not at all. Files only: no X.
#pragma once

#include <string>

#include "XScreenSaverList.h"

enum class SetupAction { Install, Uninstall };

// The name of the copy of the previous file, beside it.
std::string BackupPath(const std::string& settingsPath, const ProgramLine& line);

// Edits `home`/.xscreensaver (following a symbolic link to the file it names)
// with the rights of the home's owner. A file that another program changed
// between the read and the replacement is read and edited again (a few
// times). Returns the exit code: 0 with what was done in `message`, 1 with one
// line saying what is wrong, the file then left as it was (or as the other
// program left it).
int SetUpXScreenSaver(SetupAction action, const std::string& home, const ProgramLine& line, std::string& message);
