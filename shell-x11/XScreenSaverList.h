// The text of ~/.xscreensaver: adding the program's line to its `programs:`
// list and taking it out again, every other byte kept. Pure text in, text out:
// no files, no X; tested natively.
#pragma once

#include <string>

struct ProgramLine {
    std::string program;  // the program file name that marks its entries ("corvane")
    std::string entry;    // the whole line added to the list, without its newline
};

enum class ListEdit {
    Changed,    // `out` holds the new text
    Unchanged,  // nothing to do: the entry is there already (add) or is not there (remove)
    Refused,    // the text is malformed or cannot be edited safely; `error` says why
};

// The comment lines that open a file the editor creates.
extern const char* const kCreatedFileHeader;

// Adds `line.entry` as the last entry of the `programs:` list of `text` (the
// whole file; `exists` false when there is no file yet, which gives a new file
// holding only that list). Unchanged when an entry already runs `line.program`
// (ticked or not, with whatever options). A file without a `programs:` list
// gets one at its end.
ListEdit AddProgram(const std::string& text, bool exists, const ProgramLine& line, std::string& out,
                    std::string& error);

// Takes every entry that runs `line.program` out of the `programs:` list. A
// list left exactly as AddProgram made it in a file without one goes too, and
// a file left as AddProgram created it becomes empty (`out` empty, `remove`
// true: the file goes).
ListEdit RemoveProgram(const std::string& text, const ProgramLine& line, std::string& out, bool& remove,
                       std::string& error);
