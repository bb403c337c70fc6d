// A user's settings file edited in place: found through a symbolic link,
// read whole, replaced at once keeping its owner and mode unless another
// writer changed it meanwhile, removed; the work done with the rights of the
// home's owner. Portable header (no system header); defined on POSIX only (platform/posix/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

enum class Replacement {
    Done,
    Changed,  // another writer changed the file since it was read: it is left as that writer left it
    Failed,   // `error` says why; the file is as it was
};

// Puts `text` (with `owner`'s user, group and mode) in the place of the file
// at `path`, which held `expected` when it was read (`existed` false: there
// was none), or removes it (`remove` true), in one step that also hands back
// what was there: when that is no longer `expected`, it is put back and the
// answer is Changed. A writer that replaces the file in the moment between
// the two steps is not seen.
Replacement ReplaceFileIfUnchanged(const std::string& path, bool existed, const std::string& expected,
                                   bool remove, const std::string& text, const FileOwner& owner,
                                   std::string& error);

// While it lives, the process's file work runs with the rights of the user
// who owns `folder` (and that user's groups), when the process runs as root
// and the folder is another user's; else it changes nothing.
class ActingAsOwner {
public:
    explicit ActingAsOwner(const std::string& folder);
    ~ActingAsOwner();
    ActingAsOwner(const ActingAsOwner&) = delete;
    ActingAsOwner& operator=(const ActingAsOwner&) = delete;
    // False, with one line in `error`, when the folder cannot be examined or
    // its owner's rights cannot be taken.
    bool Ok(std::string& error) const;

private:
    bool switched_ = false;
    std::string error_;
    std::uint32_t user_ = 0, group_ = 0;
    std::vector<std::uint32_t> groups_;  // the process's own supplementary groups
};

}  // namespace platform
