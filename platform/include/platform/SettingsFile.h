// A user's settings file edited in place: found through a symbolic link,
// read whole, replaced at once keeping its owner and mode, removed. Portable
// header (no system header); defined on POSIX only (platform/posix/).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Where a settings path leads: itself, or the file its symbolic link names.
// `exists` is false when nothing is at `path` (then `target` is `path`).
// False, with one line in `error`, when the path cannot be examined, the link
// cannot be followed or the file it leads to is not a regular file.
bool ResolveSettingsFile(const std::string& path, std::string& target, bool& exists, std::string& error);

// The whole of a file's bytes; false, with one line in `error`, when it
// cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error);

// Who a file belongs to and its permission bits.
struct FileOwner {
    std::uint32_t mode = 0;
    std::uint32_t user = 0;
    std::uint32_t group = 0;
};
// What a file made now would have: the default mode less the process's mask,
// the process's effective user and group.
FileOwner NewFileOwner();
// The owner and mode of the file at `path` (following links); false when it
// cannot be examined (`owner` then as it was).
bool OwnerOfFile(const std::string& path, FileOwner& owner);

// Writes `text` to a new file in the folder of `path`, with `owner`'s user,
// group and mode, flushes it and renames it over `path`: a reader sees the old
// file or the new one, never a part. False, with one line in `error`, and the
// new file removed, when any step fails.
bool WriteFileReplacing(const std::string& path, const std::string& text, const FileOwner& owner,
                        std::string& error);

// Removes the file at `path`; false, with one line in `error`, when it cannot.
bool RemoveFile(const std::string& path, std::string& error);

// Makes the folder `path` and those above it that are missing (mode 0700, as
// the user's configuration folders are made); false, with one line in
// `error`, when one cannot be made or something else is in the way.
bool MakeFolders(const std::string& path, std::string& error);

// The absolute path without symbolic links of an existing `path`; empty when
// it cannot be resolved.
std::string RealPath(const std::string& path);

}  // namespace platform
