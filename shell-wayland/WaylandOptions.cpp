// What corvane-wayland's options do (the options themselves, their spelling
// and --help come from the option table). Portable: no Wayland header, no window.
#include "WaylandOptions.h"

#include <string>

#include "OptionTable.h"

namespace {

// Digits only, 1 to the longest idle time taken.
bool ParseIdleSeconds(const String& text, unsigned& seconds) {
    // The six-character limit keeps std::stoul from overflowing, and the digit test keeps out the
    // sign and leading blanks it would accept. "086400" passes, "0086400" does not.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != String::npos) return false;
    const unsigned long value = std::stoul(text);
    if (value < 1 || value > WaylandOptions::kMaxIdleSeconds) return false;
    seconds = static_cast<unsigned>(value);
    return true;
}

}  // namespace

// Works in two steps: take records what was given, then the checks compare the modes, so the order
// of the arguments does not matter to them. On false, options can be partly filled, so use it only
// after true.
bool ParseWaylandOptions(const std::vector<String>& args, WaylandOptions& options, String& error) {
    options = WaylandOptions{};
    bool window = false;
    bool background = false;
    bool outputGiven = false;
    bool idleGiven = false;
    const auto take = [&](int id, const String& value, String& refused) {
        switch (id) {
        case option_table::Help: options.help = true; break;
        case option_table::Window: window = true; break;
        case option_table::Fullscreen: options.fullscreen = true; break;
        case option_table::Background: background = true; break;
        // Both rotation options write one field, so the one taken last stands.
        case option_table::NoRotation: options.rotation = false; break;
        case option_table::Rotation: options.rotation = true; break;
        case option_table::Output:
            // outputGiven is kept apart from the name, because an empty name already means every
            // output.
            options.output = value;
            outputGiven = true;
            break;
        case option_table::Idle:
            if (!ParseIdleSeconds(value, options.idleSeconds)) {
                refused = "option \"--idle\" needs a whole number of seconds from 1 to " +
                          std::to_string(WaylandOptions::kMaxIdleSeconds) + ", not \"" + value + "\" (see --help)";
                return false;
            }
            idleGiven = true;
            break;
        case option_table::InstallAutostart:
        case option_table::UninstallAutostart: {
            const auto setup = id == option_table::InstallAutostart ? WaylandOptions::InstallAutostart
                                                                     : WaylandOptions::UninstallAutostart;
            // The same setup option twice is fine; the opposite one has to be refused here, since
            // options.setup can hold just one of them.
            if (options.setup != WaylandOptions::NoSetup && options.setup != setup) {
                refused = "--install-autostart and --uninstall-autostart exclude each other (see --help)";
                return false;
            }
            options.setup = setup;
            break;
        }
        }
        return true;
    };
    if (!ReadOptions(args, option_table::kCorvaneWayland, option_table::kCorvaneWaylandDashes, take, error))
        return false;
    if (window && background) {
        error = "--window and --background exclude each other (see --help)";
        return false;
    }
    // Window and background cannot both be set past the check above, so the message needs to name
    // just one of them.
    if (idleGiven && (window || background)) {
        error = String("--idle and ") + (window ? "--window" : "--background") + " exclude each other (see --help)";
        return false;
    }
    // --idle is let through for the entry's seconds. --fullscreen and --output need no mention, as
    // each requires a mode that is refused here.
    if (options.setup == WaylandOptions::InstallAutostart && (window || background)) {
        error = "--install-autostart starts the idle watch: it takes --idle and --no-rotation only (see --help)";
        return false;
    }
    if (options.setup == WaylandOptions::UninstallAutostart && (window || background || idleGiven)) {
        error = "--uninstall-autostart takes no mode (see --help)";
        return false;
    }
    if (options.fullscreen && !window) {
        error = "--fullscreen goes with --window only (see --help)";
        return false;
    }
    if (outputGiven && !background) {
        error = "--output goes with --background only (see --help)";
        return false;
    }
    // At most one of the three flags is set by now, so the order of this chain decides nothing;
    // none set means the saver.
    options.mode = window       ? WaylandOptions::Window
                   : background ? WaylandOptions::Background
                   : idleGiven  ? WaylandOptions::Idle
                                : WaylandOptions::Saver;
    // The entry needs a number even without --idle: "--install-autostart" alone gives 300, while
    // "--idle 600" beside it stays 600.
    if (options.setup == WaylandOptions::InstallAutostart && !idleGiven)
        options.idleSeconds = WaylandOptions::kDefaultIdleSeconds;
    return true;
}

String WaylandUsage() { return option_table::kCorvaneWaylandHelp; }
