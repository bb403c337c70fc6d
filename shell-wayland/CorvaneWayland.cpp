// corvane-wayland's entry: reads the options, connects to the compositor,
// makes the surfaces and runs the loop until a key or the pointer ends the
// saver, the window closes, a signal comes or the compositor goes away.
// Errors are one line on standard error. Sees no Wayland: the connection
// opens in Application->Initialize.
#include <cstdio>
#include <vector>

#include "CorvaneWL.h"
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
    try {
        Application->Initialize();
        Application->SetTitle("Corvane XE");
        // A failure while the program runs is one line on standard error; it goes on.
        Application->OnException = [](TObject*, const Exception& e) {
            std::fprintf(stderr, "corvane-wayland: %s\n", ErrorBoxText(e.Message()).c_str());
        };
        CorvaneOutputs outputs(Options);
        outputs.Start();
        Application->Run();
    } catch (const Exception& e) {
        std::fprintf(stderr, "corvane-wayland: %s\n", e.Message().c_str());
        return 1;
    }
    return Application->ExitCode();
}
