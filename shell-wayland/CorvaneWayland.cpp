// corvane-wayland's entry: reads the options, connects to the compositor,
// makes the surfaces (or watches the idle time) and runs the loop until a key
// or the pointer ends the saver, the window closes, a signal comes or the
// compositor goes away; or writes or removes the idle watch's autostart
// entry. Errors are one line on standard error. Sees no Wayland: the
// connection opens in Application->Initialize.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AutostartEntry.h"
#include "CorvaneWL.h"
#include "FailureReport.h"
#include "IdleSaver.h"
#include "WaylandOptions.h"
#include "platform/Application.h"

namespace {

int SetUpAutostart(const WaylandOptions& options) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        std::fprintf(stderr, "corvane-wayland: HOME is not set to a folder: cannot find ~/.config/autostart\n");
        return 1;
    }
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const String path = AutostartEntryPath(home, configHome ? configHome : "");
    String message;
    const int code = options.setup == WaylandOptions::InstallAutostart
                         ? InstallAutostartEntry(path, home,
                                                 AutostartEntryText(Application->ExeName(), options.idleSeconds,
                                                                    options.rotation),
                                                 message)
                         : UninstallAutostartEntry(path, home, message);
    std::fprintf(code == 0 ? stdout : stderr, "corvane-wayland: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<String> args(argv + 1, argv + argc);
    String error;
    if (!ParseWaylandOptions(args, Options, error)) {
        std::fprintf(stderr, "corvane-wayland: %s\n", error.c_str());
        return 1;
    }
    if (Options.help) {
        std::fputs(WaylandUsage().c_str(), stdout);
        return 0;
    }
    if (Options.setup != WaylandOptions::NoSetup) return SetUpAutostart(Options);
    // A failure while the program runs is one line on standard error (once
    // while it repeats, counted at the end); it goes on.
    static TFailureReport failures([](const String& line) { std::fprintf(stderr, "corvane-wayland: %s\n", line.c_str()); });
    try {
        Application->Initialize();
        Application->SetTitle("Corvane XE");
        Application->OnException = [](TObject*, const Exception& e) {
            failures.Failed(ErrorBoxText(e.Message()));
        };
        std::unique_ptr<IdleSaver> idle;
        std::unique_ptr<CorvaneOutputs> outputs;
        if (Options.mode == WaylandOptions::Idle) {
            idle = std::make_unique<IdleSaver>(Options);
            idle->Start();
        } else {
            outputs = std::make_unique<CorvaneOutputs>(Options);
            outputs->Start();
        }
        Application->Run();
    } catch (const Exception& e) {
        failures.Finish();
        std::fprintf(stderr, "corvane-wayland: %s\n", e.Message().c_str());
        return 1;
    }
    failures.Finish();
    return Application->ExitCode();
}
