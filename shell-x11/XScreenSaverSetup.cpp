// --install-xscreensaver and --uninstall-xscreensaver on disk: read, edit,
// back up, write beside and rename over. POSIX calls and the list editor; no X.
#include "XScreenSaverSetup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot read", path);
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = SystemError("cannot read", path);
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

mode_t DefaultMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Who a file belongs to and its permissions, kept by the file that replaces it.
struct Ownership {
    mode_t mode;
    uid_t uid;
    gid_t gid;
};

// Writes `text` to a new file in the folder of `path` and renames it over
// `path`: a reader sees the old file or the new one, never a part.
bool WriteReplacing(const std::string& path, const std::string& text, const Ownership& owner, std::string& error) {
    std::vector<char> name(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot create a file beside", path);
        return false;
    }
    const std::string temp(name.data());
    // Run by root on someone else's file, the new file stays theirs.
    bool ok = (owner.uid == geteuid() && owner.gid == getegid()) || fchown(fd, owner.uid, owner.gid) == 0;
    ok = ok && fchmod(fd, owner.mode) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    if (!ok) error = SystemError("cannot write", temp);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = SystemError("cannot write", temp);
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = SystemError("cannot replace", path);
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

// The file a settings path names: itself, or what its symbolic link points to.
bool Resolve(const std::string& path, std::string& target, bool& exists, std::string& error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = SystemError("cannot read", path);
            return false;
        }
        target = path;
        exists = false;
        return true;
    }
    target = path;
    if (S_ISLNK(st.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (!real) {
            error = SystemError("cannot follow the link", path);
            return false;
        }
        target = real;
        std::free(real);
        if (stat(target.c_str(), &st) != 0) {
            error = SystemError("cannot read", target);
            return false;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    exists = true;
    return true;
}

}  // namespace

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
    if (!Resolve(path, target, exists, error) || (exists && !ReadWhole(target, text, error))) {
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

    Ownership owner{DefaultMode(), geteuid(), getegid()};
    std::string saved;
    if (exists) {
        struct stat st;
        if (stat(target.c_str(), &st) == 0) owner = {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
        saved = BackupPath(target, line);
        if (!WriteReplacing(saved, text, owner, error)) {
            message = error + "; " + target + " left as it is";
            return 1;
        }
    }
    if (remove) {
        if (unlink(target.c_str()) != 0) {
            message = SystemError("cannot remove", target);
            return 1;
        }
        message = "removed " + target + ", which held only " + line.program + "'s entry (saved as " + saved + ")";
        return 0;
    }
    if (!WriteReplacing(target, edited, owner, error)) {
        message = error + "; " + target + " left as it is";
        return 1;
    }
    message = (action == SetupAction::Install ? "added " + line.program + " to " : "took " + line.program +
                                                                                        " out of ") + target;
    if (!saved.empty()) message += " (the previous file is saved as " + saved + ")";
    return 0;
}
