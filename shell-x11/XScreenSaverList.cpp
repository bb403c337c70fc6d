// The program's entry put into and taken out of the list the daemon reads,
// by byte ranges of the text read by XScreenSaverFile. Standard library only.
#include "XScreenSaverList.h"

#include <cstddef>
#include <vector>

#include "XScreenSaverFile.h"

const char* const kCreatedFileHeader =
    "# XScreenSaver settings. Whatever is not set here comes from the system's\n"
    "# defaults; the list of programs below takes the place of the system's.\n";

const char* const kAddedListMark = "# Added by --install-xscreensaver; --uninstall-xscreensaver takes it out.";

namespace {

const char* const kListKeyLine = "programs: \\";

std::string MarkedList(const ProgramLine& line) {
    return std::string(kAddedListMark) + "\n" + kListKeyLine + "\n" + line.entry + "\n\n";
}

// The added line when it ends the list, by what the old last line lacked:
// only the backslash (it closed its entry), or "\n" too.
struct LastLineForm {
    std::string suffix;  // appended to the old last line
    std::string entry;   // the added line
};

LastLineForm ClosedLast(const ProgramLine& line) {  // the old last line closed its entry with "\n"
    std::string entry = line.entry.substr(0, line.entry.size() - 3);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.pop_back();
    return {"\\", entry};
}

LastLineForm OpenLast(const ProgramLine& line) {  // the old last line ended inside its entry
    return {" \\n\\", line.entry.substr(0, line.entry.size() - 1)};
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Insert(const std::string& text, std::size_t at, const std::string& what) {
    return text.substr(0, at) + what + text.substr(at);
}

std::string Cut(const std::string& text, std::size_t from, std::size_t to) {
    return text.substr(0, from) + text.substr(to);
}

// The list's joined value up to (not including) line `k`.
std::string ValueBefore(const std::string& text, const SettingsText& file, const Setting& list, std::size_t k) {
    std::string value;
    for (std::size_t i = list.first; i < k; ++i) {
        std::string part = LineText(text, file.lines[i]);
        if (Continues(text, file.lines[i])) part.pop_back();
        value += i == list.first ? part.substr(part.find(':') + 1) : part;
    }
    return value;
}

// Line `k` of the list holds one whole ticked entry, the program's own as
// AddProgram writes it (blanks aside), and ends in "\n\".
bool IsOurLine(const std::string& text, const SettingsText& file, const Setting& list, std::size_t k,
               const ProgramLine& line) {
    if (k == list.first || !Continues(text, file.lines[k])) return false;
    std::string body = LineText(text, file.lines[k]);
    body.pop_back();
    const std::string trimmed = TrimBlanks(body);
    if (!EndsWith(trimmed, "\\n") || trimmed.find("\\n") != trimmed.size() - 2) return false;
    std::string ours = TrimBlanks(line.entry.substr(0, line.entry.size() - 3));
    return SameEntry(trimmed.substr(0, trimmed.size() - 2)) == SameEntry(ours) &&
           EndsBetweenEntries(ValueBefore(text, file, list, k));
}

}  // namespace

ListEdit AddProgram(const std::string& text, bool exists, const ProgramLine& line, std::string& out,
                    std::string& error) {
    if (!exists) {
        out = std::string(kCreatedFileHeader) + MarkedList(line);
        return ListEdit::Changed;
    }
    SettingsText file;
    if (!ReadSettingsText(text, file, error)) return ListEdit::Refused;
    if (file.list == SettingsText::kNoList) {
        out = text;
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += MarkedList(line);
        return ListEdit::Changed;
    }
    const Setting& list = file.settings[file.list];
    for (const std::string& entry : ListEntries(list.value))
        if (EntryRuns(entry, line.program)) return ListEdit::Unchanged;

    const TextLine& last = file.lines[list.last];
    const bool between = EndsBetweenEntries(list.value);
    if (Continues(text, last) && between) {  // the file ends inside the list
        out = text + (last.next == last.end ? "\n" : "") + line.entry + "\n";
        return ListEdit::Changed;
    }
    if (list.last > list.first && TrimBlanks(LineText(text, last)).empty() && between) {  // a blank line ends it
        out = Insert(text, last.begin, line.entry + "\n");
        return ListEdit::Changed;
    }
    if (Continues(text, last) || TrimBlanks(LineText(text, last)).empty()) {
        error = "the program list's last entry (line " + std::to_string(list.last) +
                ") is not closed by \\n before the list ends; close it first";
        return ListEdit::Refused;
    }
    const LastLineForm form = between ? ClosedLast(line) : OpenLast(line);
    out = Insert(text, last.end, form.suffix + "\n" + form.entry);
    return ListEdit::Changed;
}

ListEdit RemoveProgram(const std::string& text, const ProgramLine& line, std::string& out, bool& remove,
                       std::string& error) {
    remove = false;
    SettingsText file;
    if (!ReadSettingsText(text, file, error)) return ListEdit::Refused;
    if (file.list == SettingsText::kNoList) return ListEdit::Unchanged;
    const Setting& list = file.settings[file.list];
    const std::vector<TextLine>& lines = file.lines;

    const bool markedList = list.first > 0 && list.last == list.first + 2 &&
                            LineText(text, lines[list.first - 1]) == kAddedListMark &&
                            LineText(text, lines[list.first]) == kListKeyLine &&
                            LineText(text, lines[list.first + 1]) == line.entry &&
                            lines[list.last].begin == lines[list.last].end;
    if (markedList) {
        out = Cut(text, lines[list.first - 1].begin, lines[list.last].next);
    } else {
        out = text;
        bool found = false;
        // The last-line forms, with what they added to the line before.
        if (list.last > list.first && !Continues(text, lines[list.last])) {
            const std::string before = LineText(text, lines[list.last - 1]);
            for (const LastLineForm& form : {ClosedLast(line), OpenLast(line)}) {
                if (LineText(text, lines[list.last]) != form.entry || !EndsWith(before, form.suffix)) continue;
                out = Cut(text, lines[list.last - 1].end - form.suffix.size(), lines[list.last].end);
                found = true;
                break;
            }
        }
        // Whole lines, from the last so that the earlier ranges stay where they are.
        for (std::size_t k = list.last; !found && k > list.first; --k)
            if (IsOurLine(text, file, list, k, line)) out = Cut(out, lines[k].begin, lines[k].next);
        if (out == text) return ListEdit::Unchanged;
    }
    if (out == kCreatedFileHeader) {
        out.clear();
        remove = true;
    }
    return ListEdit::Changed;
}
