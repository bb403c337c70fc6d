// The Linux program's options. Portable: no Xlib, no window.
#include "SaverOptions.h"

namespace {

// "-root" and "--root" alike, as XScreenSaver's programs take them; a value
// may follow an option as the next argument or after "=".
String OptionName(const String& arg, String& inlineValue, bool& hasInline) {
    String name = arg.compare(0, 2, "--") == 0 ? arg.substr(2) : arg.substr(1);
    const auto eq = name.find('=');
    hasInline = eq != String::npos;
    if (hasInline) {
        inlineValue = name.substr(eq + 1);
        name.erase(eq);
    }
    return name;
}

}  // namespace

bool ParseWindowId(const String& text, std::uint32_t& window) {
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
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return false;
    }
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
    for (std::size_t i = 0; i < args.size(); ++i) {
        const String& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            error = "unexpected argument \"" + arg + "\" (see --help)";
            return false;
        }
        String value;
        bool hasInline = false;
        const String name = OptionName(arg, value, hasInline);
        const bool takesValue = name == "window-id";
        if (hasInline && !takesValue) {
            error = "option \"" + arg + "\" takes no value (see --help)";
            return false;
        }
        if (name == "help" || name == "h") {
            options.help = true;
        } else if (name == "root") {
            root = true;
        } else if (name == "no-rotation") {
            options.rotation = false;
        } else if (name == "rotation") {
            options.rotation = true;
        } else if (name == "install-xscreensaver" || name == "uninstall-xscreensaver") {
            options.setup = name[0] == 'i' ? SaverOptions::InstallXScreenSaver : SaverOptions::UninstallXScreenSaver;
        } else if (takesValue) {
            if (!hasInline) {
                if (i + 1 >= args.size()) {
                    error = "option \"" + arg + "\" needs a window id (see --help)";
                    return false;
                }
                value = args[++i];
            }
            if (!ParseWindowId(value, givenWindow)) {
                error = "\"" + value + "\" is not a window id (decimal, or hexadecimal after 0x)";
                return false;
            }
            given = true;
        } else {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
    }
    if (options.setup != SaverOptions::NoSetup) {
        if (args.size() != 1) {
            error = "--install-xscreensaver and --uninstall-xscreensaver take no other option (see --help)";
            return false;
        }
        return true;
    }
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
        options.target = SaverOptions::RootWindow;
    }
    return true;
}

String SaverUsage() {
    return "Usage: corvane [OPTION]...\n"
           "Corvane XE: an animated, colour-cycling field pattern, for XScreenSaver.\n"
           "\n"
           "  --root            draw on the root window\n"
           "  --window-id ID    draw into the window ID (decimal, or hexadecimal after 0x)\n"
           "  --no-rotation     keep the pattern from turning (it turns by default)\n"
           "  --rotation        let the pattern turn\n"
           "  --install-xscreensaver    add Corvane XE to the list of XScreenSaver in\n"
           "                            ~/.xscreensaver (the previous file is kept as\n"
           "                            ~/.xscreensaver.corvane-backup)\n"
           "  --uninstall-xscreensaver  take it out of that list again\n"
           "  --help            show this text and exit\n"
           "\n"
           "Options may also start with a single dash (-root, -window-id ID).\n"
           "When XSCREENSAVER_WINDOW is set, the program draws into that window whatever\n"
           "the options say. With no window option it opens a window of its own; Esc, q\n"
           "or closing the window ends it. SIGTERM, SIGINT and SIGHUP end it with code 0.\n";
}
