// File streams on POSIX. Windows opens these files without sharing; here an
// exclusive advisory lock (flock) keeps two streams of the program off one file.
// POSIX base (headless, X11 and Wayland backends): POSIX only, no window system.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileStream.h"
#include "../common/fault_points.h"

// Opens, locks, reads, writes and closes one file through a single descriptor, which is the
// stream's whole state; -1 marks it closed. The constructor either leaves an open, locked
// descriptor or throws. Read and Write return the bytes moved, which can be fewer than asked, and
// 0 for a system error or a closed stream.
struct TFileStream::Native {
    int fd = -1;
};

TFileStream::TFileStream(const String& fileName, unsigned short mode) : FNative(new Native) {
    const bool create = mode == fmCreate;
    // No O_TRUNC here: the content is cut only once the lock is held, so a create refused because
    // another stream has the file leaves it intact.
    const int fd = create ? ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)
                          : ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
    } else if (fd >= 0 && create && ::ftruncate(fd, 0) != 0) {
        error = errno;
        ::close(fd);
    } else if (fd >= 0) {
        FNative->fd = fd;
        return;
    }
    const String text = "\"" + ExpandFileName(fileName) + "\". " + SysErrorMessage(error);
    if (create) throw EFCreateError("Cannot create file " + text);
    throw EFOpenError("Cannot open file " + text);
}

TFileStream::~TFileStream() { Close(); }

bool TFileStream::Close() {
    // A second Close, such as the destructor's after an explicit one, succeeds without touching a
    // descriptor number that may have been reused.
    if (FNative->fd < 0) return true;
    bool closed = ::close(FNative->fd) == 0;
    FNative->fd = -1;
    if (platform::faults::TakeFileCloseFault()) {
        errno = EIO;
        closed = false;
    }
    return closed;
}

int TFileStream::Read(void* buffer, int count) {
    if (FNative->fd < 0) return 0;
    const ssize_t n = ::read(FNative->fd, buffer, count < 0 ? 0 : static_cast<std::size_t>(count));
    return n < 0 ? 0 : static_cast<int>(n);
}

int TFileStream::Write(const void* buffer, int count) {
    if (FNative->fd < 0) return 0;
    if (count > 0 && platform::faults::TakeFileWriteFault()) {
        errno = ENOSPC;
        return 0;
    }
    const ssize_t n = ::write(FNative->fd, buffer, count < 0 ? 0 : static_cast<std::size_t>(count));
    return n < 0 ? 0 : static_cast<int>(n);
}
