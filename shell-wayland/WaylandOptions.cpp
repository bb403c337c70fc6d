// corvane-wayland's options. Portable: no Wayland header, no window.
#include "WaylandOptions.h"

namespace {

// Digits only, 1 to the longest idle time taken.
bool ParseIdleSeconds(const String& text, unsigned& seconds) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != String::npos) return false;
    const unsigned long value = std::stoul(text);
    if (value < 1 || value > WaylandOptions::kMaxIdleSeconds) return false;
    seconds = static_cast<unsigned>(value);
    return true;
}

}  // namespace

bool ParseWaylandOptions(const std::vector<String>& args, WaylandOptions& options, String& error) {
    options = WaylandOptions{};
    bool window = false;
    bool background = false;
    bool outputGiven = false;
    bool idleGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const String& arg = args[i];
        if (arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            error = (arg.size() > 1 && arg[0] == '-' ? "unknown option \"" : "unexpected argument \"") + arg +
                    "\" (see --help)";
            return false;
        }
        String name = arg.substr(2);
        String value;
        const auto eq = name.find('=');
        const bool hasInline = eq != String::npos;
        if (hasInline) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        const bool takesValue = name == "output" || name == "idle";
        if (hasInline && !takesValue) {
            error = "option \"" + arg + "\" takes no value (see --help)";
            return false;
        }
        if (name == "help") {
            options.help = true;
        } else if (name == "window") {
            window = true;
        } else if (name == "fullscreen") {
            options.fullscreen = true;
        } else if (name == "background") {
            background = true;
        } else if (name == "no-rotation") {
            options.rotation = false;
        } else if (name == "rotation") {
            options.rotation = true;
        } else if (name == "install-autostart" || name == "uninstall-autostart") {
            const auto setup = name == "install-autostart" ? WaylandOptions::InstallAutostart
                                                           : WaylandOptions::UninstallAutostart;
            if (options.setup != WaylandOptions::NoSetup && options.setup != setup) {
                error = "--install-autostart and --uninstall-autostart exclude each other (see --help)";
                return false;
            }
            options.setup = setup;
        } else if (takesValue) {
            const char* what = name == "idle" ? "a number of seconds" : "an output name";
            if (!hasInline) {
                if (i + 1 >= args.size()) {
                    error = "option \"" + arg + "\" needs " + what + " (see --help)";
                    return false;
                }
                value = args[++i];
            }
            if (name == "idle") {
                if (!ParseIdleSeconds(value, options.idleSeconds)) {
                    error = "option \"--idle\" needs a whole number of seconds from 1 to " +
                            std::to_string(WaylandOptions::kMaxIdleSeconds) + ", not \"" + value + "\" (see --help)";
                    return false;
                }
                idleGiven = true;
                continue;
            }
            if (value.empty()) {
                error = "option \"--output\" needs an output name (see --help)";
                return false;
            }
            options.output = value;
            outputGiven = true;
        } else {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
    }
    if (window && background) {
        error = "--window and --background exclude each other (see --help)";
        return false;
    }
    if (idleGiven && (window || background)) {
        error = String("--idle and ") + (window ? "--window" : "--background") + " exclude each other (see --help)";
        return false;
    }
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
    options.mode = window       ? WaylandOptions::Window
                   : background ? WaylandOptions::Background
                   : idleGiven  ? WaylandOptions::Idle
                                : WaylandOptions::Saver;
    if (options.setup == WaylandOptions::InstallAutostart && !idleGiven)
        options.idleSeconds = WaylandOptions::kDefaultIdleSeconds;
    return true;
}

String WaylandUsage() {
    return "Usage: corvane-wayland [--window [--fullscreen] | --background [--output NAME] | --idle SECONDS]\n"
           "                       [--no-rotation]\n"
           "       corvane-wayland --install-autostart [--idle SECONDS] [--no-rotation]\n"
           "       corvane-wayland --uninstall-autostart\n"
           "Corvane XE: an animated, colour-cycling field pattern, for Wayland compositors\n"
           "(sway, Hyprland, labwc, KDE Plasma, GNOME and others).\n"
           "\n"
           "  (no mode)         the screen saver: covers every output until a key, a button\n"
           "                    or pointer movement; for idle daemons such as swayidle\n"
           "  --window          a resizable window of its own; Esc, q or closing it ends it\n"
           "  --fullscreen      with --window: ask for the window to be fullscreen\n"
           "  --background      draw as the background of every output, without input,\n"
           "                    until a signal ends it; for wallpaper and lock-screen runners\n"
           "  --output NAME     with --background: only on the output NAME (e.g. HDMI-A-1)\n"
           "  --idle SECONDS    the idle watch: stays in the background and shows the saver\n"
           "                    after SECONDS without input (1 to 86400), each time; the\n"
           "                    compositor's count of idle time, which honours what keeps\n"
           "                    the desktop awake (a video playing)\n"
           "  --install-autostart    start the idle watch with every session: writes\n"
           "                    ~/.config/autostart/corvane-wayland.desktop (--idle\n"
           "                    300 unless given)\n"
           "  --uninstall-autostart  remove that entry again\n"
           "  --no-rotation     keep the pattern from turning (it turns by default)\n"
           "  --rotation        let the pattern turn\n"
           "  --help            show this text and exit\n"
           "\n"
           "The saver covers each output with a layer surface where the compositor has\n"
           "the layer shell, else with a fullscreen window (GNOME). It ends as soon as a\n"
           "window takes the keyboard from it, so that no key goes unseen elsewhere.\n"
           "SIGTERM, SIGINT and SIGHUP end it with code 0, and so does the compositor\n"
           "going away. It never keeps the outputs from going to sleep.\n";
}
