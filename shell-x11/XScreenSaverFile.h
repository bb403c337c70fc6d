// ~/.xscreensaver read as the XScreenSaver daemon reads it: lines joined at a
// final backslash first, then comments, settings and the program list. Standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One line of the text: its bytes [begin, end) without the newline; `next` is
// where the following line begins (the text's size after the last line).
struct TextLine {
    std::size_t begin, end, next;
};

// One setting ("key: value") as the daemon reads it: the lines `first` to
// `last` joined (each but the last ends in a backslash, taken out with its newline).
struct Setting {
    std::size_t first, last;
    std::string key;    // the bytes between the line's leading blanks and the first colon
    std::string value;  // the joined bytes after that colon
};

struct SettingsText {
    std::vector<TextLine> lines;
    std::vector<Setting> settings;  // in the file's order; comments, blank and colon-less lines are not settings
    std::size_t list = kNoList;     // the program list the daemon uses (the last `programs:`), an index of `settings`
    static constexpr std::size_t kNoList = static_cast<std::size_t>(-1);
};

// Reads `text`. False, with one line in `error`, when it is no XScreenSaver
// settings file (a NUL byte, or settings of which XScreenSaver knows none), or
// when it has no program list the daemon reads but a line that was meant as
// one (`*programs:`, `programs :`, one a comment continues): an edit could not
// reach the list the user sees there.
bool ReadSettingsText(const std::string& text, SettingsText& read, std::string& error);

// A line's bytes.
std::string LineText(const std::string& text, const TextLine& line);
// True when the line goes on in the next one (its last byte is a backslash).
bool Continues(const std::string& text, const TextLine& line);

// Blanks (spaces and tabs) taken off both ends.
std::string TrimBlanks(const std::string& s);

// The entries of a program list's joined value, split at the two characters
// "\n", trimmed; empty ones dropped, as the daemon drops them.
std::vector<std::string> ListEntries(const std::string& value);

// True when an entry ("[-] [VISUAL:] ["Name"] command [arguments]") runs a
// command whose file name is `program`, ticked or not.
bool EntryRuns(const std::string& entry, const std::string& program);

// An entry with its runs of blanks outside quotes made one space: how two
// writers of the same entry compare.
std::string SameEntry(const std::string& entry);

// True when the joined value ends between two entries: nothing in it, or its
// last entry closed by "\n".
bool EndsBetweenEntries(const std::string& value);
