// Settings files on POSIX: lstat and realpath, whole reads, a replacement
// written beside with mkostemp and renamed over (or swapped in with Linux's
// renameat2), unlink, the effective user switched to a folder's owner. POSIX
// base and Linux's renameat2 only.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/SettingsFile.h"

namespace platform {

namespace {

// Reads, replaces and removes settings files so that a reader of the path meets whole content, old
// or new. New text is finished and flushed in a temporary file in the same directory, then renamed
// into place. The conditional replacement moves first and compares afterwards, putting a file that
// someone else changed back. Failures leave one line built from errno, so the message must be made
// before another call changes errno. ActingAsOwner switches the process's effective user and
// groups for its own lifetime.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Writes `text` to a new file beside `path` (its name in `temp`) with
// `owner`'s user, group and mode, flushed. False, with one line in `error`
// and the new file removed, when any step fails.
bool WriteBeside(const std::string& path, const std::string& text, const FileOwner& owner, std::string& temp,
                 std::string& error) {
    // mkostemp writes the chosen name over the six X's, so it needs a writable, terminated buffer.
    // Staying in the same directory keeps the later rename within one file system.
    std::vector<char> name(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot create a file beside", path);
        return false;
    }
    temp = name.data();
    const auto uid = static_cast<uid_t>(owner.user);
    const auto gid = static_cast<gid_t>(owner.group);
    // Run by root on someone else's file, the new file stays theirs.
    bool ok = (uid == geteuid() && gid == getegid()) || fchown(fd, uid, gid) == 0;
    // Comes after fchown, which can clear set-ID bits. The mode is set exactly, since mkostemp
    // creates the file as 0600 and fchmod ignores the umask.
    ok = ok && fchmod(fd, static_cast<mode_t>(owner.mode)) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // Flushed before the caller renames it, so that a crash cannot leave the final name on data
    // that never reached the disk.
    ok = ok && fsync(fd) == 0;
    if (!ok) error = SystemError("cannot write", temp);
    // The descriptor is closed on failure too, but a close error is reported only when no earlier
    // step has already set the message.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = SystemError("cannot write", temp);
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

// A file that cannot be read counts as not matching, so callers treat it as changed and do not
// delete it.
bool Holds(const std::string& path, const std::string& expected) {
    std::string text, error;
    return ReadWholeFile(path, text, error) && text == expected;
}

bool Move(const std::string& from, const std::string& to, unsigned flags) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0;
}

}  // namespace

// A missing path is a success with `exists` false, so the file can be created there. A link whose
// target is missing is an error instead, because realpath fails on it.
bool ResolveSettingsFile(const std::string& path, std::string& target, bool& exists, std::string& error) {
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
        // The link's target is handed back because a rename onto the link itself would replace the
        // link with a plain file.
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

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot read", path);
        return false;
    }
    // Cleared only once the file is open: a failed open leaves the caller's text alone, while a
    // failed read leaves the part read so far.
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

FileOwner NewFileOwner() {
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return FileOwner{static_cast<std::uint32_t>(0666 & ~mask), static_cast<std::uint32_t>(geteuid()),
                     static_cast<std::uint32_t>(getegid())};
}

bool OwnerOfFile(const std::string& path, FileOwner& owner) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    owner = FileOwner{static_cast<std::uint32_t>(st.st_mode & 07777), static_cast<std::uint32_t>(st.st_uid),
                      static_cast<std::uint32_t>(st.st_gid)};
    return true;
}

// Replaces whatever is at the path without comparing it; on failure the old file stays and the
// temporary one is removed.
bool WriteFileReplacing(const std::string& path, const std::string& text, const FileOwner& owner,
                        std::string& error) {
    std::string temp;
    if (!WriteBeside(path, text, owner, temp, error)) return false;
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    error = SystemError("cannot replace", path);
    unlink(temp.c_str());
    return false;
}

bool RemoveFile(const std::string& path, std::string& error) {
    if (unlink(path.c_str()) == 0) return true;
    error = SystemError("cannot remove", path);
    return false;
}

bool MakeFolders(const std::string& path, std::string& error) {
    // The search starts at 1 to skip a leading slash: "/a/b" handles "/a", then the whole path
    // when find returns npos. EEXIST from mkdir is accepted, as another process may have made the
    // folder since the stat.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        struct stat st;
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = part + " is not a folder";
                return false;
            }
        } else if (errno != ENOENT || (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)) {
            error = SystemError("cannot make the folder", part);
            return false;
        }
        if (end == std::string::npos) return true;
    }
}

std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string result(real);
    std::free(real);
    return result;
}

Replacement ReplaceFileIfUnchanged(const std::string& path, bool existed, const std::string& expected,
                                   bool remove, const std::string& text, const FileOwner& owner,
                                   std::string& error) {
    std::string temp;
    if (remove) {
        // A free name beside it, for the file moved aside.
        if (!WriteBeside(path, "", owner, temp, error)) return Replacement::Failed;
        // Only the unused name is wanted. RENAME_NOREPLACE then refuses the move if someone takes
        // that name in between.
        unlink(temp.c_str());
        if (!Move(path, temp, RENAME_NOREPLACE)) {
            if (errno == ENOENT) return Replacement::Changed;
            error = SystemError("cannot remove", path);
            return Replacement::Failed;
        }
        if (Holds(temp, expected)) {
            unlink(temp.c_str());
            return Replacement::Done;
        }
        // The moved file was not the expected one, so it goes back, unless a new file has appeared
        // at the path; then both are kept.
        if (Move(temp, path, RENAME_NOREPLACE)) return Replacement::Changed;
        error = path + " changed while it was being removed; the changed file is kept as " + temp;
        return Replacement::Failed;
    }
    if (!WriteBeside(path, text, owner, temp, error)) return Replacement::Failed;
    if (!existed) {
        if (Move(temp, path, RENAME_NOREPLACE)) return Replacement::Done;
        // Taken before unlink can overwrite errno. EEXIST means that someone created the file
        // after the caller saw none.
        const bool exists = errno == EEXIST;
        error = SystemError("cannot create", path);
        unlink(temp.c_str());
        return exists ? Replacement::Changed : Replacement::Failed;
    }
    // The swap is atomic, so the path is never without a file. It needs both names to exist, hence
    // ENOENT means the file has gone.
    if (!Move(temp, path, RENAME_EXCHANGE)) {
        const bool gone = errno == ENOENT;
        error = SystemError("cannot replace", path);
        unlink(temp.c_str());
        return gone ? Replacement::Changed : Replacement::Failed;
    }
    // `temp` now holds what was at `path` a moment ago.
    if (Holds(temp, expected)) {
        unlink(temp.c_str());
        return Replacement::Done;
    }
    // Swapping back should return our own text to `temp`. If it does not, a third version arrived
    // between the two swaps, and `temp` is kept because it may be the only copy.
    if (Move(temp, path, RENAME_EXCHANGE) && Holds(temp, text)) {
        unlink(temp.c_str());
        return Replacement::Changed;
    }
    error = path + " changed while it was being replaced; the other version is kept as " + temp;
    return Replacement::Failed;
}

ActingAsOwner::ActingAsOwner(const std::string& folder) {
    if (geteuid() != 0) return;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        error_ = SystemError("cannot read", folder);
        return;
    }
    if (st.st_uid == 0) return;
    const passwd* pw = getpwuid(st.st_uid);
    // An owner without an account entry gets the folder's group and, below, no supplementary
    // groups.
    const gid_t gid = pw ? pw->pw_gid : st.st_gid;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    if (getgroups(static_cast<int>(groups.size()), groups.data()) < 0) groups.clear();
    groups_.assign(groups.begin(), groups.end());
    user_ = geteuid();
    group_ = getegid();
    // Set before the first change, so that the destructor also undoes a switch that failed
    // halfway.
    switched_ = true;
    // The user is switched last: once the effective user is not root, the groups can no longer be
    // set.
    const bool ok = (pw ? initgroups(pw->pw_name, gid) : setgroups(0, nullptr)) == 0 && setegid(gid) == 0 &&
                    seteuid(st.st_uid) == 0;
    if (!ok) error_ = SystemError("cannot take the rights of the owner of", folder);
}

// Aborts if the old identity cannot be restored, rather than let the program run on with mixed
// rights.
ActingAsOwner::~ActingAsOwner() {
    if (!switched_) return;
    // Back to root first: only root may set the rest.
    if (seteuid(static_cast<uid_t>(user_)) != 0 || setegid(static_cast<gid_t>(group_)) != 0) std::abort();
    const std::vector<gid_t> groups(groups_.begin(), groups_.end());
    if (setgroups(groups.size(), groups.data()) != 0) std::abort();
}

// The constructor does not throw, so callers must ask here before relying on the owner's rights.
// It is also true when no switch was needed.
bool ActingAsOwner::Ok(std::string& error) const {
    if (error_.empty()) return true;
    error = error_;
    return false;
}

}  // namespace platform
