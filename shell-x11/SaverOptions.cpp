// What the Linux program's options do (the options themselves, their
// spelling and --help come from the option table). Portable: no Xlib, no window.
#include "SaverOptions.h"

#include "OptionTable.h"

bool ParseWindowId(const String& text, std::uint32_t& window) {
    // "0x" alone is too short to count as hexadecimal; it is read as decimal and fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::size_t start = hex ? 2 : 0;
    if (text.size() == start) return false;
    std::uint64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        // The limit is tested after each digit, so value is below 2^32 before this step and the
        // 64-bit product cannot overflow, however long the text. "0x2A" gives 2, then 2 * 16 + 10
        // = 42.
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return false;
    }
    // X uses 0 for no window. As on the other failures, the caller's window is left unchanged.
    if (value == 0) return false;
    window = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseSaverOptions(const std::vector<String>& args, const char* xscreensaverWindow, SaverOptions& options,
                       String& error) {
    options = SaverOptions{};
    bool root = false;
    bool given = false;
    std::uint32_t givenWindow = 0;
    const auto take = [&](int id, const String& value, String& error) {
        switch (id) {
        case option_table::Help: options.help = true; break;
        case option_table::Root: root = true; break;
        case option_table::NoRotation: options.rotation = false; break;
        case option_table::Rotation: options.rotation = true; break;
        case option_table::InstallXscreensaver: options.setup = SaverOptions::InstallXScreenSaver; break;
        case option_table::UninstallXscreensaver: options.setup = SaverOptions::UninstallXScreenSaver; break;
        case option_table::WindowId:
            // The id goes to givenWindow, not to options, because XSCREENSAVER_WINDOW may still
            // win; a malformed id is refused even then.
            if (!ParseWindowId(value, givenWindow)) {
                error = "\"" + value + "\" is not a window id (decimal, or hexadecimal after 0x)";
                return false;
            }
            given = true;
            break;
        }
        return true;
    };
    if (!ReadOptions(args, option_table::kCorvane, option_table::kCorvaneDashes, take, error)) return false;
    // Setup is settled before XSCREENSAVER_WINDOW is looked at, so a bad value there cannot stop
    // it.
    if (options.setup != SaverOptions::NoSetup) {
        // Counting the raw arguments also refuses both setup options together, or one given twice,
        // so take needs no check for that.
        if (args.size() != 1) {
            error = "--install-xscreensaver and --uninstall-xscreensaver take no other option (see --help)";
            return false;
        }
        return true;
    }
    // An empty variable counts as unset, but a malformed one is an error instead of falling back
    // to --window-id or --root.
    if (xscreensaverWindow && *xscreensaverWindow) {
        std::uint32_t window = 0;
        if (!ParseWindowId(xscreensaverWindow, window)) {
            error = "XSCREENSAVER_WINDOW=\"" + String(xscreensaverWindow) + "\" is not a window id";
            return false;
        }
        options.target = SaverOptions::GivenWindow;
        options.window = window;
    } else if (given) {
        options.target = SaverOptions::GivenWindow;
        options.window = givenWindow;
    } else if (root) {
        // With none of the three, target keeps OwnWindow from the reset above.
        options.target = SaverOptions::RootWindow;
    }
    return true;
}

String SaverUsage() { return option_table::kCorvaneHelp; }
