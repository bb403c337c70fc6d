// The screen object's portable half: the display-change and display-power events.
// No operating-system header.
#include "backend.h"
#include "platform/Application.h"
#include "platform/Screen.h"

// Monitor lists come straight from the backend, while display events run the program's handlers
// and hand whatever they throw to Application->HandleException.
std::vector<TMonitor> TScreen::Monitors() const { return platform::backend::Monitors(); }

void TScreen::DisplayChanged() {
    if (!OnDisplayChange) return;
    try {
        OnDisplayChange(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TScreen::DisplayPowerReported(bool on) {
    if (on == FDisplayOn) return;
    // Stored before the handler runs, so a repeat of this report returns above.
    FDisplayOn = on;
    if (!OnDisplayPowerChange) return;
    try {
        OnDisplayPowerChange(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

static TScreen TheScreen;
TScreen* Screen = &TheScreen;
