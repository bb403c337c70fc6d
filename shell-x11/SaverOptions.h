// The Linux program's command line and XSCREENSAVER_WINDOW: where to draw and
// whether the pattern turns. Portable: no Xlib, no window; tested natively.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/SysUtils.h"

struct SaverOptions {
    enum Target { OwnWindow, RootWindow, GivenWindow };
    Target target = OwnWindow;
    std::uint32_t window = 0;  // the X window id for GivenWindow
    bool rotation = true;
    bool help = false;
    // --install-xscreensaver / --uninstall-xscreensaver: edit ~/.xscreensaver and exit.
    enum Setup { NoSetup, InstallXScreenSaver, UninstallXScreenSaver };
    Setup setup = NoSetup;
};

// Reads the arguments after the program name and the value of
// XSCREENSAVER_WINDOW (null when it is not set). The screen saver's window
// wins over --window-id and --root, --window-id over --root. False, with a
// one-line message in `error`, for an unknown option, a missing value, a
// window id that is no X window id, or --install-xscreensaver or
// --uninstall-xscreensaver with any other option.
bool ParseSaverOptions(const std::vector<String>& args, const char* xscreensaverWindow, SaverOptions& options,
                       String& error);

// A window id in decimal or in hexadecimal after "0x" (as XScreenSaver
// writes it, either case): false for anything else, 0, or more than 32 bits.
bool ParseWindowId(const String& text, std::uint32_t& window);

// The text of --help.
String SaverUsage();
