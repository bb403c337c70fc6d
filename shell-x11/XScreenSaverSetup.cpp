// --install-xscreensaver and --uninstall-xscreensaver on disk, as the home's
// owner: read, edit, back up, swap in, and edit again what another writer
// saved meanwhile. The list editor and the portable settings-file calls; no X, no system header.
#include "XScreenSaverSetup.h"

#include "platform/SettingsFile.h"

std::string BackupPath(const std::string& settingsPath, const ProgramLine& line) {
    return settingsPath + "." + line.program + "-backup";
}

namespace {

// How often the edit is done again on a file another program keeps changing.
const int kAttempts = 3;

}  // namespace

int SetUpXScreenSaver(SetupAction action, const std::string& home, const ProgramLine& line, std::string& message) {
    if (home.empty()) {
        message = "HOME is not set: cannot find ~/.xscreensaver";
        return 1;
    }
    std::string error;
    // Run by root for a user, the files are that user's to read and write:
    // a link of theirs leads nowhere they could not write themselves.
    const platform::ActingAsOwner asOwner(home);
    if (!asOwner.Ok(error)) {
        message = error;
        return 1;
    }
    const std::string path = home + (home.back() == '/' ? "" : "/") + ".xscreensaver";
    std::string target;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string text, edited;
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
                                                     : target + " holds no entry that --install-xscreensaver added; "
                                                                "nothing changed";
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
        switch (platform::ReplaceFileIfUnchanged(target, exists, text, remove, edited, owner, error)) {
            case platform::Replacement::Failed:
                message = error + "; " + target + " left as it is";
                return 1;
            case platform::Replacement::Changed:
                continue;  // read again and edit what the other writer wrote
            case platform::Replacement::Done:
                break;
        }
        if (remove) {
            message = "removed " + target + ", which held only " + line.program + "'s entry (saved as " + saved + ")";
        } else {
            message = (action == SetupAction::Install ? "added " + line.program + " to "
                                                      : "took " + line.program + " out of ") + target;
            if (!saved.empty()) message += " (the previous file is saved as " + saved + ")";
        }
        return 0;
    }
    message = target + " changed each time it was about to be replaced (is the settings program saving it?); "
                       "left as the other program wrote it";
    return 1;
}
