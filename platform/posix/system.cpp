// Files, error texts, the command line and the module name on POSIX.
// POSIX base (headless, X11 and Wayland backends): POSIX only, no window system.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "../common/backend.h"

// Follows symbolic links, so a dangling link counts as missing; whatever is not a directory, a
// device or pipe included, counts as a file.
bool FileExists(const String& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Only joins text: "." and ".." stay in the result, and the path need not exist. Without a working
// directory the path comes back unchanged.
String ExpandFileName(const String& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return String(cwd) + "/" + path;
}

String SysErrorMessage(int errorCode) {
    String text = std::strerror(errorCode);
    while (!text.empty()) {
        // As a signed char, a UTF-8 byte above 127 would be negative, pass for a control character
        // and be stripped from a translated message.
        const unsigned char c = static_cast<unsigned char>(text.back());
        if (c <= ' ' || c == '.') text.pop_back();
        else break;
    }
    return text;
}

int GetLastOSError() { return errno; }

namespace platform::backend {

String CommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    String raw = all.str();
    // Each argument ends in a null byte. Only the last one goes; those between arguments stay in
    // the string as separators.
    if (!raw.empty() && raw.back() == '\0') raw.pop_back();
    return raw;
}

bool CommandLineIsSplit() { return true; }

String ModuleFileName() {
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return String();
    return String(path, static_cast<std::size_t>(n));
}

void ShowErrorBox(TWindowHandle, const String& caption, const String& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace platform::backend
