// --install-autostart and --uninstall-autostart: the idle watch's entry in
// the user's session start (an XDG autostart file), written whole or not at
// all, and never over a file that is not the program's. Files only: no Wayland.
#pragma once

#include "platform/SysUtils.h"

// The entry's text: it runs `program` with --idle `seconds` (and
// --no-rotation when the pattern is not to turn), and carries the mark by
// which the program knows the file as its own.
String AutostartEntryText(const String& program, unsigned seconds, bool rotation);
// True when `text` is an entry this program wrote.
bool IsOwnAutostartEntry(const String& text);
// `path` as one argument of a desktop entry's Exec key (quoted and escaped
// where it holds characters the key reserves).
String DesktopExecArgument(const String& path);

// Where the entry goes: $XDG_CONFIG_HOME/autostart (an absolute
// XDG_CONFIG_HOME), else `home`/.config/autostart; the file corvane-wayland.desktop.
String AutostartEntryPath(const String& home, const String& configHome);

// Writes (install) or removes (uninstall) the entry at `path`. A file there
// that is not the program's, or a link to a place outside `home`, is left as
// it is. Returns the exit code: 0 with what was done in `message`, 1 with one
// line saying what is wrong.
int InstallAutostartEntry(const String& path, const String& home, const String& text, String& message);
int UninstallAutostartEntry(const String& path, const String& home, String& message);
