// Reading a command line against a program's table of options: the dashes,
// `--name=value` or a value in the next argument, and the one-line errors.
// Portable: no operating-system header; knows no program's options.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/SysUtils.h"

// One option as a program's table describes it.
struct OptionRow {
    int id;                 // the program's number for it
    const char* name;       // after the dashes: "window-id"
    const char* shortName;  // a second, one-letter name ("h"), or nullptr
    const char* needs;      // what its value is ("a window id"); nullptr: it takes none
    bool emptyIsMissing;    // an empty value counts as none
};

// How names are written. XScreenSaver's programs take every name after one
// dash or two (-root, --root, -h, --h); the GNU way takes long names after
// two dashes and a short name after one (--window, -h).
enum class OptionDashes { OneOrTwo, LongTwoShortOne };

// Called for each option in the order given, with its value (empty for an
// option that takes none); false, with a one-line message in `error`, for a
// value the program refuses.
using OptionTaker = std::function<bool(int id, const String& value, String& error)>;

// Reads every argument. False, with a one-line message in `error`, for an
// argument that is no option, an unknown option, a value given to an option
// that takes none, a missing value, or when `take` refuses one.
bool ReadOptions(const std::vector<String>& args, const OptionRow* rows, std::size_t count, OptionDashes dashes,
                 const OptionTaker& take, String& error);

template <std::size_t N>
bool ReadOptions(const std::vector<String>& args, const OptionRow (&rows)[N], OptionDashes dashes,
                 const OptionTaker& take, String& error) {
    return ReadOptions(args, rows, N, dashes, take, error);
}
