// --install-xscreensaver and --uninstall-xscreensaver on disk: read, edit,
// back up, write beside and rename over. The list editor and the portable
// settings-file calls; no X, no system header.
#include "XScreenSaverSetup.h"

#include "platform/SettingsFile.h"

std::string BackupPath(const std::string& settingsPath, const ProgramLine& line) {
    return settingsPath + "." + line.program + "-backup";
}

int SetUpXScreenSaver(SetupAction action, const std::string& home, const ProgramLine& line, std::string& message) {
    if (home.empty()) {
        message = "HOME is not set: cannot find ~/.xscreensaver";
        return 1;
    }
    const std::string path = home + (home.back() == '/' ? "" : "/") + ".xscreensaver";
    std::string target, text, edited, error;
    bool exists = false;
    if (!platform::ResolveSettingsFile(path, target, exists, error) ||
        (exists && !platform::ReadWholeFile(target, text, error))) {
        message = error;
        return 1;
    }
    bool remove = false;
    ListEdit result = ListEdit::Unchanged;
    if (action == SetupAction::Install) {
        result = AddProgram(text, exists, line, edited, error);
    } else if (exists) {
        result = RemoveProgram(text, line, edited, remove, error);
    }
    if (result == ListEdit::Refused) {
        message = target + ": " + error + "; left as it is";
        return 1;
    }
    if (result == ListEdit::Unchanged) {
        message = action == SetupAction::Install ? target + " lists " + line.program + " already; nothing changed"
                                                 : target + " does not list " + line.program + "; nothing changed";
        return 0;
    }

    platform::FileOwner owner = platform::NewFileOwner();
    std::string saved;
    if (exists) {
        platform::OwnerOfFile(target, owner);
        saved = BackupPath(target, line);
        if (!platform::WriteFileReplacing(saved, text, owner, error)) {
            message = error + "; " + target + " left as it is";
            return 1;
        }
    }
    if (remove) {
        if (!platform::RemoveFile(target, error)) {
            message = error;
            return 1;
        }
        message = "removed " + target + ", which held only " + line.program + "'s entry (saved as " + saved + ")";
        return 0;
    }
    if (!platform::WriteFileReplacing(target, edited, owner, error)) {
        message = error + "; " + target + " left as it is";
        return 1;
    }
    message = (action == SetupAction::Install ? "added " + line.program + " to " : "took " + line.program +
                                                                                        " out of ") + target;
    if (!saved.empty()) message += " (the previous file is saved as " + saved + ")";
    return 0;
}
