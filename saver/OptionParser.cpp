// Reading a command line against a table of options. Portable: no
// operating-system header.
#include "OptionParser.h"

namespace {

// The option with this long name (where `byLong`) or short name (where `byShort`).
const OptionRow* Find(const OptionRow* rows, std::size_t count, const String& name, bool byLong, bool byShort) {
    for (std::size_t i = 0; i < count; ++i) {
        // The null test must come before the comparison, since a String cannot be compared with a
        // null pointer. If two rows share a name, the first one wins.
        if ((byLong && name == rows[i].name) || (byShort && rows[i].shortName && name == rows[i].shortName))
            return &rows[i];
    }
    return nullptr;
}

}  // namespace

bool ReadOptions(const std::vector<String>& args, const OptionRow* rows, std::size_t count, OptionDashes dashes,
                 const OptionTaker& take, String& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const String& arg = args[i];
        // The size test lets arg[1] be read below; it also turns away an empty argument and a lone
        // "-".
        if (arg.size() < 2 || arg[0] != '-') {
            error = "unexpected argument \"" + arg + "\" (see --help)";
            return false;
        }
        const bool twoDashes = arg[1] == '-';
        String name = arg.substr(twoDashes ? 2 : 1);
        const OptionRow* option = nullptr;
        String written = arg;  // the option as given, without its "=value"
        String value;
        bool hasInline = false;
        // Here the whole rest of the argument is the short name, so "-h=1" is looked up as "h=1"
        // and is not split.
        if (dashes == OptionDashes::LongTwoShortOne && !twoDashes) {
            option = Find(rows, count, name, false, true);  // a short name alone: "-h"
        } else {
            // Only the first "=" splits, so "--window-id=a=b" gives the name "window-id" and the
            // value "a=b".
            const auto eq = name.find('=');
            hasInline = eq != String::npos;
            if (hasInline) {
                value = name.substr(eq + 1);
                name.erase(eq);
                // Cuts the value and its "=": "--window-id=42" has 14 characters, less 2 and 1
                // leaves the 11 of "--window-id".
                written.erase(written.size() - value.size() - 1);
            }
            option = Find(rows, count, name, true, dashes == OptionDashes::OneOrTwo);
            if (hasInline && !(option && option->needs)) {
                error = "option \"" + arg + "\" takes no value (see --help)";
                return false;
            }
        }
        if (!option) {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
        if (option->needs) {
            const bool given = hasInline || i + 1 < args.size();  // inline, or the next argument
            // Moving i on keeps the value from being read as an option in the next round. The
            // value is taken as it stands, even when it starts with a dash.
            if (given && !hasInline) value = args[++i];
            if (!given || (option->emptyIsMissing && value.empty())) {
                error = "option \"" + written + "\" needs " + option->needs + " (see --help)";
                return false;
            }
        }
        // Options are handed over as they are read, so those before a faulty argument have already
        // been taken when false is returned.
        if (!take(option->id, value, error)) return false;
    }
    return true;
}
