// corvane-wayland's options. Portable: no Wayland header, no window.
#include "WaylandOptions.h"

bool ParseWaylandOptions(const std::vector<String>& args, WaylandOptions& options, String& error) {
    options = WaylandOptions{};
    bool window = false;
    bool background = false;
    bool outputGiven = false;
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
        const bool takesValue = name == "output";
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
        } else if (takesValue) {
            if (!hasInline) {
                if (i + 1 >= args.size()) {
                    error = "option \"" + arg + "\" needs an output name (see --help)";
                    return false;
                }
                value = args[++i];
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
    if (options.fullscreen && !window) {
        error = "--fullscreen goes with --window only (see --help)";
        return false;
    }
    if (outputGiven && !background) {
        error = "--output goes with --background only (see --help)";
        return false;
    }
    options.mode = window ? WaylandOptions::Window : background ? WaylandOptions::Background : WaylandOptions::Saver;
    return true;
}

String WaylandUsage() {
    return "Usage: corvane-wayland [--window [--fullscreen] | --background [--output NAME]] [--no-rotation]\n"
           "Corvane XE: an animated, colour-cycling field pattern, for Wayland compositors\n"
           "with the layer shell (sway, Hyprland, labwc and others).\n"
           "\n"
           "  (no mode)         the screen saver: covers every output until a key, a button\n"
           "                    or pointer movement; for idle daemons such as swayidle\n"
           "  --window          a resizable window of its own; Esc, q or closing it ends it\n"
           "  --fullscreen      with --window: ask for the window to be fullscreen\n"
           "  --background      draw as the background of every output, without input,\n"
           "                    until a signal ends it; for wallpaper and lock-screen runners\n"
           "  --output NAME     with --background: only on the output NAME (e.g. HDMI-A-1)\n"
           "  --no-rotation     keep the pattern from turning (it turns by default)\n"
           "  --rotation        let the pattern turn\n"
           "  --help            show this text and exit\n"
           "\n"
           "SIGTERM, SIGINT and SIGHUP end it with code 0, and so does the compositor\n"
           "going away. It never keeps the outputs from going to sleep.\n";
}
