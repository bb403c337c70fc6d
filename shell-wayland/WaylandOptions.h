// corvane-wayland's command line: the mode (saver, window or background),
// its refinements and whether the pattern turns. Portable: no Wayland
// header, no window; tested natively.
#pragma once

#include <vector>

#include "platform/SysUtils.h"

struct WaylandOptions {
    enum Mode { Saver, Window, Background };
    Mode mode = Saver;
    bool fullscreen = false;  // Window only
    String output;            // Background only: the one output to draw on (empty: every output)
    bool rotation = true;
    bool help = false;
};

// Reads the arguments after the program name. False, with a one-line
// message in `error`, for an unknown option, a value where none is taken, a
// missing value, two modes, or --fullscreen / --output without their mode.
bool ParseWaylandOptions(const std::vector<String>& args, WaylandOptions& options, String& error);

// The text of --help.
String WaylandUsage();
