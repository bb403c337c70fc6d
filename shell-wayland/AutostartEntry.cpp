// The idle watch's XDG autostart entry on disk: its text, its mark, where it
// goes, and writing or removing it through the portable settings-file calls.
// No Wayland, no system header.
#include "AutostartEntry.h"

#include "platform/SettingsFile.h"

namespace {

// Builds the desktop entry that starts the idle watch at login, and installs or removes it. Both
// operations first resolve the path to its real target, then read what is there and go on only if
// the text carries the mark below. The text builder writes that same mark, so changing it would
// make entries already on disk look foreign. Each operation returns 0 or 1 and puts its one-line
// result in the message.
constexpr const char* kOwnMark = "X-Corvane-Idle-Watch=true";
constexpr const char* kFileName = "corvane-wayland.desktop";

String FolderOf(const String& path) { return path.substr(0, path.rfind('/')); }

// Where the entry's path leads, when that is a file inside `home` (or
// nothing yet); false with the reason otherwise.
bool EntryTarget(const String& path, const String& home, String& target, bool& exists, String& error) {
    if (!platform::ResolveSettingsFile(path, target, exists, error)) return false;
    // A path that leads to itself is accepted wherever it lies, so a configuration folder outside
    // home still works; only a redirected path has to pass the test below.
    if (target == path) return true;
    const String realHome = platform::RealPath(home);
    // Home is resolved too, because the target is a resolved path. The added slash keeps
    // "/home/ab/x" from counting as inside "/home/a".
    if (realHome.empty() || target.compare(0, realHome.size() + 1, realHome + "/") != 0) {
        error = path + " is a link to " + target + ", outside " + home + "; left as it is";
        return false;
    }
    return true;
}

}  // namespace

String DesktopExecArgument(const String& path) {
    const String plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-,:@";
    // An empty path fails this test and comes out as a pair of quotes, which still makes one
    // argument.
    if (!path.empty() && path.find_first_not_of(plain) == String::npos) return path;
    // Inside double quotes ", `, $ and \ take a backslash; the value's own
    // escaping then doubles every backslash (so \ becomes four) and writes
    // line ends and tabs as \n, \t, \r; % is written %%.
    String quoted = "\"";
    for (char c : path) {
        // Two backslashes go before the character: a$b is written "a\\$b", which the value's
        // unescaping turns into \$ and the unquoting into $.
        if (c == '"' || c == '`' || c == '$') quoted += String("\\\\") + c;
        else if (c == '\\') quoted += "\\\\\\\\";
        else if (c == '%') quoted += "%%";
        else if (c == '\n') quoted += "\\n";
        else if (c == '\t') quoted += "\\t";
        else if (c == '\r') quoted += "\\r";
        else quoted += c;
    }
    return quoted + "\"";
}

// With 300 seconds and no rotation the Exec line ends in "--idle 300 --no-rotation". The mark
// needs its closing line end, as IsOwnAutostartEntry looks for it.
String AutostartEntryText(const String& program, unsigned seconds, bool rotation) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Corvane XE screen saver\n"
           "Comment=Shows the Corvane XE screen saver after " +
           std::to_string(seconds) +
           " seconds without input\n"
           "Exec=" +
           DesktopExecArgument(program) + " --idle " + std::to_string(seconds) + (rotation ? "" : " --no-rotation") +
           "\n"
           "NoDisplay=true\n"
           "Terminal=false\n" +
           kOwnMark + "\n";
}

bool IsOwnAutostartEntry(const String& text) {
    // The header must be the very start of the text (15 characters), and the mark must fill a
    // whole line, so a longer line that merely contains it does not count.
    return text.compare(0, 15, "[Desktop Entry]") == 0 && text.find(String("\n") + kOwnMark + "\n") != String::npos;
}

String AutostartEntryPath(const String& home, const String& configHome) {
    // An empty or relative configHome falls back to the folder under home.
    const String base = !configHome.empty() && configHome[0] == '/' ? configHome : home + "/.config";
    return base + (base.back() == '/' ? "" : "/") + "autostart/" + kFileName;
}

int InstallAutostartEntry(const String& path, const String& home, const String& text, String& message) {
    String target, old, error;
    bool exists = false;
    // The order matters: the folder is made before the path is resolved, and an old file is read
    // only if it exists. The first step that fails leaves its reason in error.
    if (!platform::MakeFolders(FolderOf(path), error) || !EntryTarget(path, home, target, exists, error) ||
        (exists && !platform::ReadWholeFile(target, old, error))) {
        message = error;
        return 1;
    }
    if (exists && !IsOwnAutostartEntry(old)) {
        message = target + " is not Corvane's own entry; left as it is";
        return 1;
    }
    // Installing the same text again succeeds without touching the file.
    if (exists && old == text) {
        message = target + " starts the idle watch already; nothing changed";
        return 0;
    }
    platform::FileOwner owner = platform::NewFileOwner();
    // An existing file's owner takes the place of the default for a new one, so an update is
    // written with the old file's owner.
    if (exists) platform::OwnerOfFile(target, owner);
    if (!platform::WriteFileReplacing(target, text, owner, error)) {
        message = error;
        return 1;
    }
    message = (exists ? "updated " : "wrote ") + target + ": the idle watch starts with the next session";
    return 0;
}

int UninstallAutostartEntry(const String& path, const String& home, String& message) {
    String target, old, error;
    bool exists = false;
    if (!EntryTarget(path, home, target, exists, error) || (exists && !platform::ReadWholeFile(target, old, error))) {
        message = error;
        return 1;
    }
    // A missing entry counts as success, so uninstalling twice returns 0 both times.
    if (!exists) {
        message = path + " is not there; nothing changed";
        return 0;
    }
    if (!IsOwnAutostartEntry(old)) {
        message = target + " is not Corvane's own entry; left as it is";
        return 1;
    }
    if (!platform::RemoveFile(target, error)) {
        message = error;
        return 1;
    }
    message = "removed " + target;
    return 0;
}
