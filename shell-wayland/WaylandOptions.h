// corvane-wayland's command line: the mode (saver, window, background or the
// idle watch), its refinements, whether the pattern turns, and the entry in
// the user's session start. Portable: no Wayland
// header, no window; tested natively.
#pragma once

#include <vector>

#include "platform/SysUtils.h"

struct WaylandOptions {
    enum Mode { Saver, Window, Background, Idle };
    enum Setup { NoSetup, InstallAutostart, UninstallAutostart };
    static constexpr unsigned kDefaultIdleSeconds = 300;
    static constexpr unsigned kMaxIdleSeconds = 86400;
    Mode mode = Saver;
    Setup setup = NoSetup;
    bool fullscreen = false;  // Window only
    String output;            // Background only: the one output to draw on (empty: every output)
    unsigned idleSeconds = 0; // Idle (and the autostart entry's): seconds without input before the saver
    bool rotation = true;
    bool help = false;
};

// Reads the arguments after the program name. False, with a one-line
// message in `error`, for an unknown option, a value where none is taken, a
// missing or bad value, two modes, --fullscreen / --output without their
// mode, or a mode with the autostart entry's options.
bool ParseWaylandOptions(const std::vector<String>& args, WaylandOptions& options, String& error);

// The text of --help.
String WaylandUsage();
