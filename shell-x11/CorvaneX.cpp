// The Linux program's entry: reads the options, opens the display, creates
// the one window and runs the loop until the window closes, a signal ends the
// program or the window goes away. Errors are one line on standard error.
// Sees no X: the display opens in Application->Initialize.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneUX.h"
#include "FailureReport.h"
#include "SaverEntry.h"
#include "SaverOptions.h"
#include "XScreenSaverSetup.h"
#include "platform/Forms.h"

int main(int argc, char** argv) {
    const std::vector<String> args(argv + 1, argv + argc);
    String error;
    if (!ParseSaverOptions(args, std::getenv("XSCREENSAVER_WINDOW"), Options, error)) {
        std::fprintf(stderr, "corvane: %s\n", error.c_str());
        return 1;
    }
    if (Options.help) {
        std::fputs(SaverUsage().c_str(), stdout);
        return 0;
    }
    if (Options.setup != SaverOptions::NoSetup) {
        const char* home = std::getenv("HOME");
        std::string message;
        const int code = SetUpXScreenSaver(
            Options.setup == SaverOptions::InstallXScreenSaver ? SetupAction::Install : SetupAction::Uninstall,
            home ? home : "", {CORVANE_SAVER_PROGRAM, CORVANE_SAVER_ENTRY}, message);
        std::fprintf(code == 0 ? stdout : stderr, "corvane: %s\n", message.c_str());
        return code;
    }
    // A failure while the window runs is one line on standard error (once
    // while it repeats, counted at the end); the program goes on.
    static TFailureReport failures([](const String& line) { std::fprintf(stderr, "corvane: %s\n", line.c_str()); });
    try {
        Application->Initialize();
        Application->SetTitle("Corvane XE");
        Application->OnException = [](TObject*, const Exception& e) {
            failures.Failed(ErrorBoxText(e.Message()));
        };
        Application->CreateForm(FormX);
        // Without an engine (its construction failed, already reported) there
        // is nothing to show: a screen saver that stays dark helps nobody.
        if (!FormX->Engine) return 1;
        Application->Run();
    } catch (const Exception& e) {
        failures.Finish();
        std::fprintf(stderr, "corvane: %s\n", e.Message().c_str());
        return 1;
    }
    failures.Finish();
    return Application->ExitCode();
}
