// The text of ~/.xscreensaver: the `programs:` list found, extended and cut
// back line by line. Standard library only.
#include "XScreenSaverList.h"

#include <cstddef>
#include <vector>

const char* const kCreatedFileHeader =
    "# XScreenSaver settings. Whatever is not set here, the list of programs\n"
    "# included, comes from the system's defaults.\n";

namespace {

const char* const kListKeyLine = "programs: \\";

struct Span {
    std::size_t begin, end;  // the line's bytes, without its newline
    std::size_t next;        // where the following line begins
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<Span> SplitLines(const std::string& text) {
    std::vector<Span> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string::npos ? text.size() : nl;
        lines.push_back({pos, end, nl == std::string::npos ? text.size() : nl + 1});
        pos = lines.back().next;
    }
    return lines;
}

// A line of the list, read as XScreenSaver reads it: the backslash that joins
// it to the next line and the "\n" that ends an entry taken off.
struct ListLine {
    std::string body;
    bool continued = false;
    bool endsEntry = false;
};

ListLine ReadListLine(std::string raw) {
    ListLine l;
    std::string s = Trim(raw);
    if (!s.empty() && s.back() == '\\') {
        l.continued = true;
        s = Trim(s.substr(0, s.size() - 1));
    }
    if (EndsWith(s, "\\n")) {
        l.endsEntry = true;
        s = s.substr(0, s.size() - 2);
    }
    l.body = s;
    return l;
}

// An entry is "[-] [VISUAL:] ["Name"] command [args]": true when the
// command's file name is `program`.
bool EntryRuns(const std::string& entry, const std::string& program) {
    std::string s = Trim(entry);
    if (!s.empty() && s[0] == '-') s = Trim(s.substr(1));
    if (!s.empty() && s[0] != '"') {
        const std::size_t space = s.find_first_of(" \t");
        const std::string first = s.substr(0, space);
        if (first.size() > 1 && first.back() == ':') s = Trim(space == std::string::npos ? "" : s.substr(space));
    }
    if (!s.empty() && s[0] == '"') {
        const std::size_t close = s.find('"', 1);
        s = close == std::string::npos ? "" : Trim(s.substr(close + 1));
    }
    const std::string command = s.substr(0, s.find_first_of(" \t"));
    const std::size_t slash = command.rfind('/');
    return !command.empty() && command.substr(slash == std::string::npos ? 0 : slash + 1) == program;
}

// Where the `programs:` setting is in a file: its first and last line.
struct ListPlace {
    bool found = false;
    std::size_t first = 0, last = 0;
};

bool FindList(const std::string& text, const std::vector<Span>& lines, ListPlace& place, std::string& error) {
    if (text.find('\0') != std::string::npos) {
        error = "it holds a NUL byte: not a settings file";
        return false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '!' || trimmed[0] == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = "line " + std::to_string(i + 1) + " is not a setting (name: value)";
            return false;
        }
        std::size_t last = i;
        while (last + 1 < lines.size() && lines[last].end > lines[last].begin && text[lines[last].end - 1] == '\\')
            ++last;
        std::string key = Trim(line.substr(0, colon));
        const std::size_t dot = key.find_last_of(".*");
        if (dot != std::string::npos) key = key.substr(dot + 1);
        if (key == "programs") {
            if (place.found) {
                error = "the programs list is set twice (lines " + std::to_string(place.first + 1) + " and " +
                        std::to_string(i + 1) + ")";
                return false;
            }
            place = {true, i, last};
        }
        i = last;
    }
    return true;
}

std::string LineText(const std::string& text, const Span& s) { return text.substr(s.begin, s.end - s.begin); }

// The list's lines read as XScreenSaver does (the first without its name).
std::vector<ListLine> ReadList(const std::string& text, const std::vector<Span>& lines, const ListPlace& place) {
    std::vector<ListLine> list;
    for (std::size_t k = place.first; k <= place.last; ++k) {
        std::string raw = LineText(text, lines[k]);
        if (k == place.first) raw = raw.substr(raw.find(':') + 1);
        list.push_back(ReadListLine(raw));
    }
    return list;
}

// The entries of the list, as the joined lines split at "\n".
std::vector<std::string> Entries(const std::vector<ListLine>& list) {
    std::vector<std::string> entries(1);
    for (const ListLine& l : list) {
        std::string body = l.body;
        for (std::size_t cut; (cut = body.find("\\n")) != std::string::npos;) {
            entries.back() += " " + body.substr(0, cut);
            entries.emplace_back();
            body = body.substr(cut + 2);
        }
        entries.back() += " " + body;
        if (l.endsEntry) entries.emplace_back();
    }
    return entries;
}

std::string Without(const std::string& text, const std::vector<Span>& lines, const std::vector<std::size_t>& drop) {
    std::string out;
    std::size_t d = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (d < drop.size() && drop[d] == k) {
            ++d;
            continue;
        }
        out.append(text, lines[k].begin, lines[k].next - lines[k].begin);
    }
    return out;
}

}  // namespace

ListEdit AddProgram(const std::string& text, bool exists, const ProgramLine& line, std::string& out,
                    std::string& error) {
    const std::string block = std::string(kListKeyLine) + "\n" + line.entry + "\n\n";
    if (!exists) {
        out = std::string(kCreatedFileHeader) + block;
        return ListEdit::Changed;
    }
    const std::vector<Span> lines = SplitLines(text);
    ListPlace place;
    if (!FindList(text, lines, place, error)) return ListEdit::Refused;
    if (!place.found) {
        out = text;
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += block;
        return ListEdit::Changed;
    }
    const std::vector<ListLine> list = ReadList(text, lines, place);
    for (const std::string& entry : Entries(list))
        if (EntryRuns(entry, line.program)) return ListEdit::Unchanged;
    // After the last line that ends an entry and goes on (or after a bare
    // "programs: \"): the new entry comes last, so the positions of the
    // others, which `selected:` counts, stay as they are.
    std::size_t after = lines.size();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const bool bareKey = k == 0 && list[k].body.empty() && !list[k].endsEntry;
        if (list[k].continued && (list[k].endsEntry || bareKey)) after = place.first + k;
    }
    if (after == lines.size()) {
        error = "the programs list on line " + std::to_string(place.first + 1) +
                " has no line ending in \\n\\ to add an entry after";
        return ListEdit::Refused;
    }
    out = text.substr(0, lines[after].next);
    if (lines[after].next == lines[after].end) out += '\n';  // the last line of a file without a final newline
    out += line.entry + "\n";
    out.append(text, lines[after].next, std::string::npos);
    return ListEdit::Changed;
}

ListEdit RemoveProgram(const std::string& text, const ProgramLine& line, std::string& out, bool& remove,
                       std::string& error) {
    remove = false;
    const std::vector<Span> lines = SplitLines(text);
    ListPlace place;
    if (!FindList(text, lines, place, error)) return ListEdit::Refused;
    if (!place.found) return ListEdit::Unchanged;
    const std::vector<ListLine> list = ReadList(text, lines, place);
    std::size_t running = 0;
    for (const std::string& entry : Entries(list)) running += EntryRuns(entry, line.program);
    if (running == 0) return ListEdit::Unchanged;

    // Only lines that hold one whole entry each go.
    std::vector<std::size_t> drop;
    for (std::size_t k = 1; k < list.size(); ++k) {
        const bool startsEntry = list[k - 1].endsEntry || (k == 1 && list[0].body.empty());
        const bool whole = startsEntry && list[k].continued && list[k].endsEntry &&
                           list[k].body.find("\\n") == std::string::npos;
        if (whole && EntryRuns(list[k].body, line.program)) drop.push_back(place.first + k);
    }
    if (drop.size() != running) {
        error = "an entry running " + line.program + " in the programs list (line " +
                std::to_string(place.first + 1) + ") shares its line with others; remove it by hand";
        return ListEdit::Refused;
    }
    // The list as AddProgram appended it: its name line and the empty line that ends it.
    const bool onlyOurs = drop.size() + 2 == list.size() && LineText(text, lines[place.first]) == kListKeyLine &&
                          place.last == place.first + drop.size() + 1 && lines[place.last].begin == lines[place.last].end;
    if (onlyOurs) {
        drop.insert(drop.begin(), place.first);
        drop.push_back(place.last);
    }
    out = Without(text, lines, drop);
    if (out == kCreatedFileHeader) {
        out.clear();
        remove = true;
    }
    return ListEdit::Changed;
}
