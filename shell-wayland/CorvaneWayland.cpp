// corvane-wayland's entry: reads the options, connects to the compositor,
// makes the surfaces and runs the loop until a key or the pointer ends the
// saver, the window closes, a signal comes or the compositor goes away.
// Errors are one line on standard error. Sees no Wayland: the connection
// opens in Application->Initialize.
#include <cstdio>
#include <vector>

#include "CorvaneWL.h"
#include "FailureReport.h"
#include "WaylandOptions.h"
#include "platform/Application.h"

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
    // A failure while the program runs is one line on standard error (once
    // while it repeats, counted at the end); it goes on.
    static TFailureReport failures([](const String& line) { std::fprintf(stderr, "corvane-wayland: %s\n", line.c_str()); });
    try {
        Application->Initialize();
        Application->SetTitle("Corvane XE");
        Application->OnException = [](TObject*, const Exception& e) {
            failures.Failed(ErrorBoxText(e.Message()));
        };
        CorvaneOutputs outputs(Options);
        outputs.Start();
        Application->Run();
    } catch (const Exception& e) {
        failures.Finish();
        std::fprintf(stderr, "corvane-wayland: %s\n", e.Message().c_str());
        return 1;
    }
    failures.Finish();
    return Application->ExitCode();
}
