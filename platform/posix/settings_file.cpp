// Settings files on POSIX: lstat and realpath, whole reads, a replacement
// written beside with mkostemp and renamed over, unlink. POSIX base only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/SettingsFile.h"

namespace platform {

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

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

bool WriteFileReplacing(const std::string& path, const std::string& text, const FileOwner& owner,
                        std::string& error) {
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
    const auto uid = static_cast<uid_t>(owner.user);
    const auto gid = static_cast<gid_t>(owner.group);
    // Run by root on someone else's file, the new file stays theirs.
    bool ok = (uid == geteuid() && gid == getegid()) || fchown(fd, uid, gid) == 0;
    ok = ok && fchmod(fd, static_cast<mode_t>(owner.mode)) == 0;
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
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = SystemError("cannot replace", path);
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool RemoveFile(const std::string& path, std::string& error) {
    if (unlink(path.c_str()) == 0) return true;
    error = SystemError("cannot remove", path);
    return false;
}

bool MakeFolders(const std::string& path, std::string& error) {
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

}  // namespace platform
