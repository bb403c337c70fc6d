// ~/.xscreensaver read by the daemon's rules, as measured with XScreenSaver
// 6.06: continuation first, then comments, keys and entries. Standard library only.
#include "XScreenSaverFile.h"

#include <algorithm>
#include <cctype>

namespace {

// The settings XScreenSaver's settings program writes: a file with a colon on
// its lines but none of these is some other kind of file.
const char* const kKnownKeys[] = {
    "timeout",       "cycle",          "lock",          "lockTimeout",        "passwdTimeout",
    "visualID",      "installColormap", "verbose",       "splash",             "splashDuration",
    "demoCommand",   "nice",           "fade",          "unfade",             "fadeSeconds",
    "ignoreUninstalledPrograms",       "dpmsEnabled",   "dpmsQuickOff",       "dpmsStandby",
    "dpmsSuspend",   "dpmsOff",        "grabDesktopImages", "grabVideoFrames", "chooseRandomImages",
    "imageDirectory", "mode",          "selected",      "textMode",           "textLiteral",
    "textFile",      "textProgram",    "textURL",       "dialogTheme",        "settingsGeom",
    "programs",      "pointerHysteresis", "authWarningSlack",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Ignores case but not blanks: "Programs" is the list's key, "programs " is not.
bool SameKey(const std::string& key, const std::string& known) { return Lower(key) == Lower(known); }

// Each end leaves out the newline and next steps past it: "a", a newline and "b" give {0, 1, 2}
// and {2, 3, 3}. A final newline adds no empty line, and empty text gives no lines.
std::vector<TextLine> SplitLines(const std::string& text) {
    std::vector<TextLine> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string::npos ? text.size() : nl;
        lines.push_back({pos, end, nl == std::string::npos ? text.size() : nl + 1});
        pos = lines.back().next;
    }
    return lines;
}

// A line that starts a program list under a name the daemon does not read:
// "*programs:", "xscreensaver.programs:", "programs :" (any case).
bool LooksLikeAList(const std::string& line) {
    std::size_t b = 0;
    while (b < line.size() && IsBlank(line[b])) ++b;
    const std::size_t colon = line.find(':', b);
    if (colon == std::string::npos) return false;
    std::string key = Lower(TrimBlanks(line.substr(b, colon - b)));
    // Keeps what follows the last dot or star, so "*programs" and "xscreensaver.programs" both
    // come down to "programs". A plain "programs" matches too, so the answer is of use only when
    // no list was read.
    const std::size_t dot = key.find_last_of(".*");
    if (dot != std::string::npos) key = key.substr(dot + 1);
    return key == "programs";
}

}  // namespace

std::string LineText(const std::string& text, const TextLine& line) {
    return text.substr(line.begin, line.end - line.begin);
}

bool Continues(const std::string& text, const TextLine& line) {
    // The first test keeps an empty line from looking at the byte before it, or before the start
    // of the text.
    return line.end > line.begin && text[line.end - 1] == '\\';
}

std::string TrimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Joins continued lines, picks the settings out of the result, then refuses text that has settings
// but no known key, or a list the daemon would miss. Empty text passes. On false, read may be
// partly filled.
bool ReadSettingsText(const std::string& text, SettingsText& read, std::string& error) {
    read = SettingsText{};
    if (text.find('\0') != std::string::npos) {
        error = "it holds a NUL byte: not a settings file";
        return false;
    }
    read.lines = SplitLines(text);
    std::vector<bool> starts(read.lines.size(), false);  // the line begins a setting, comment or blank line
    bool known = false;
    for (std::size_t i = 0; i < read.lines.size(); ++i) {
        starts[i] = true;
        std::size_t last = i;
        std::string joined = LineText(text, read.lines[i]);
        // Joining comes before the comment test, so a comment ending in a backslash takes the next
        // line with it, even a "programs:" line. The backslash is dropped and nothing is put in
        // its place.
        while (Continues(text, read.lines[last]) && last + 1 < read.lines.size()) {
            joined.pop_back();
            joined += LineText(text, read.lines[++last]);
        }
        // The text's last line has nothing to join, but its backslash goes too.
        if (Continues(text, read.lines[last])) joined.pop_back();
        std::size_t b = 0;
        while (b < joined.size() && IsBlank(joined[b])) ++b;
        const std::size_t colon = joined.find(':', b);
        const bool comment = b < joined.size() && (joined[b] == '#' || joined[b] == '!' || joined[b] == ';');
        if (!comment && colon != std::string::npos) {
            // The key keeps any blanks before the colon, so that SameKey can tell "programs :"
            // from "programs:".
            Setting s{i, last, joined.substr(b, colon - b), joined.substr(colon + 1)};
            known = known || std::any_of(std::begin(kKnownKeys), std::end(kKnownKeys),
                                         [&](const char* k) { return SameKey(s.key, k); });
            // The size is the index this setting gets in the push below; with several lists the
            // last one stands.
            if (SameKey(s.key, "programs")) read.list = read.settings.size();
            read.settings.push_back(s);
        }
        i = last;
    }
    if (!read.settings.empty() && !known) {
        error = "no XScreenSaver setting in it (line " + std::to_string(read.settings[0].first + 1) +
                " sets \"" + read.settings[0].key + "\"): not an XScreenSaver settings file";
        return false;
    }
    if (read.list == SettingsText::kNoList) {
        // Looks at the lines as written, not as joined, to find a list that a continuation
        // swallowed; starts then picks the reason given.
        for (std::size_t i = 0; i < read.lines.size(); ++i) {
            if (!LooksLikeAList(LineText(text, read.lines[i]))) continue;
            error = "line " + std::to_string(i + 1) + " holds a program list that XScreenSaver does not read (" +
                    (starts[i] ? "it reads only the key \"programs:\"" : "the line before goes on into it") +
                    "); mend it first";
            return false;
        }
    }
    return true;
}

// Entries are parted by the two characters backslash and n, not by a newline. Empty ones are
// dropped, so "a \n\n b" gives "a" and "b".
std::vector<std::string> ListEntries(const std::string& value) {
    std::vector<std::string> entries;
    for (std::size_t pos = 0;;) {
        const std::size_t cut = value.find("\\n", pos);
        const std::string entry = TrimBlanks(value.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos));
        if (!entry.empty()) entries.push_back(entry);
        if (cut == std::string::npos) break;
        pos = cut + 2;
    }
    return entries;
}

// Peels off what may stand before the command, in this order: a dash, a word ending in a colon, a
// quoted name. With - GL: "My name" /usr/bin/corvane --root the command left is /usr/bin/corvane,
// which matches the program "corvane".
bool EntryRuns(const std::string& entry, const std::string& program) {
    std::string s = TrimBlanks(entry);
    if (!s.empty() && s[0] == '-') s = TrimBlanks(s.substr(1));
    if (!s.empty() && s[0] != '"') {
        const std::size_t blank = s.find_first_of(" \t");
        const std::string first = s.substr(0, blank);
        if (first.size() > 1 && first.back() == ':') s = TrimBlanks(blank == std::string::npos ? "" : s.substr(blank));
    }
    if (!s.empty() && s[0] == '"') {
        const std::size_t close = s.find('"', 1);
        // A quote that is not closed leaves no command, so the answer is false.
        s = close == std::string::npos ? "" : TrimBlanks(s.substr(close + 1));
    }
    const std::string command = s.substr(0, s.find_first_of(" \t"));
    const std::size_t slash = command.rfind('/');
    return !command.empty() && command.substr(slash == std::string::npos ? 0 : slash + 1) == program;
}

// Shrinks runs of blanks outside quotes to one space, so entries that differ only in that spacing
// give the same text.
std::string SameEntry(const std::string& entry) {
    std::string out;
    bool quoted = false;
    for (char c : TrimBlanks(entry)) {
        if (c == '"') quoted = !quoted;
        if (!quoted && IsBlank(c)) {
            // The trimmed entry starts with a character that is not blank, so out already holds
            // something here and back() is valid.
            if (out.back() != ' ') out += ' ';
            continue;
        }
        out += c;
    }
    return out;
}

bool EndsBetweenEntries(const std::string& value) {
    const std::string s = TrimBlanks(value);
    // True when another entry can follow without a separator put first. Without the size test, a
    // single character would make size() - 2 wrap round and compare throw.
    return s.empty() || (s.size() >= 2 && s.compare(s.size() - 2, 2, "\\n") == 0);
}
