// What corvane-wayland's options do (the options themselves, their spelling
// and --help come from the option table). Portable: no Wayland header, no window.
#include "WaylandOptions.h"

#include "OptionTable.h"

bool ParseWaylandOptions(const std::vector<String>& args, WaylandOptions& options, String& error) {
    options = WaylandOptions{};
    bool window = false;
    bool background = false;
    bool outputGiven = false;
    const auto take = [&](int id, const String& value, String&) {
        switch (id) {
        case option_table::Help: options.help = true; break;
        case option_table::Window: window = true; break;
        case option_table::Fullscreen: options.fullscreen = true; break;
        case option_table::Background: background = true; break;
        case option_table::NoRotation: options.rotation = false; break;
        case option_table::Rotation: options.rotation = true; break;
        case option_table::Output:
            options.output = value;
            outputGiven = true;
            break;
        }
        return true;
    };
    if (!ReadOptions(args, option_table::kCorvaneWayland, option_table::kCorvaneWaylandDashes, take, error))
        return false;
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

String WaylandUsage() { return option_table::kCorvaneWaylandHelp; }
