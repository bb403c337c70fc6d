// The text of ~/.xscreensaver: adding the program's line to the program list
// the daemon reads and taking out what was added, every other byte kept. Pure
// text in, text out: no files, no X; tested natively.
#pragma once

#include <string>

struct ProgramLine {
    std::string program;  // the program file name that marks its entries ("corvane")
    std::string entry;    // the whole line added to the list, without its newline; ends in "\n\"
};

enum class ListEdit {
    Changed,    // `out` holds the new text
    Unchanged,  // nothing to do: the entry is there already (add) or is not there (remove)
    Refused,    // the text is malformed or cannot be edited safely; `error` says why
};

// The comment lines that open a file the editor creates.
extern const char* const kCreatedFileHeader;
// The comment line above a list the editor adds to a file that had none.
extern const char* const kAddedListMark;

// Adds `line.entry` after the last entry of the program list the daemon reads
// in `text` (the whole file; `exists` false when there is no file yet, which
// gives a new file holding only that list), so that the others keep the
// numbers `selected:` counts. A last entry not closed by "\n\" gets the
// missing part, and the added line is then the list's last without it.
// Unchanged when an entry already runs `line.program` (ticked or not, with
// whatever options). A file without a list gets one at its end, marked.
ListEdit AddProgram(const std::string& text, bool exists, const ProgramLine& line, std::string& out,
                    std::string& error);

// Takes out what AddProgram added: lines that hold `line.entry` alone, ticked
// (as written, or with other blanks, as the settings program rewrites it);
// the last-line form with what it added to the line before; the marked list.
// Other entries that run the program stay. A file left as AddProgram created
// it becomes empty (`out` empty, `remove` true: the file goes).
ListEdit RemoveProgram(const std::string& text, const ProgramLine& line, std::string& out, bool& remove,
                       std::string& error);
