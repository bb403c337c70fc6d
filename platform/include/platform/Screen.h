// The screen: the monitors of the desktop, each a rectangle in desktop
// coordinates (the primary one at 0, 0), the event that says they changed,
// and the display's power (on, or switched off to save power) with its event.
// Portable header: no operating-system header.
#pragma once

#include <vector>

#include "Classes.h"
#include "Monitor.h"

class TScreen : public TObject {
public:
    // The monitors as the system reports them now, the primary one first.
    std::vector<TMonitor> Monitors() const;

    // Runs after the system has said that monitors were added, removed, moved
    // or resized, from the message loop (never inside a frame); an exception
    // that leaves it goes to the application's exception handling.
    TNotifyEvent OnDisplayChange;

    // Called by the backend once a change of the display has been reported.
    void DisplayChanged();

    // Whether the display shows anything, as the system last reported it:
    // false while it is switched off to save power (dimmed counts as on).
    // On where the system reports nothing.
    bool DisplayOn() const { return FDisplayOn; }
    // Runs after the system has said that the display went off or came back
    // on, from the message loop (never inside a frame); an exception that
    // leaves it goes to the application's exception handling.
    TNotifyEvent OnDisplayPowerChange;
    // Which of the system's reports of the display's power this program
    // receives (for example "console display state", "DPMS"), or "none".
    // Known once Application->Initialize has run.
    const char* DisplayPowerSource() const { return FDisplayPowerSource; }

    // Called by the backend with every report of the display's power; runs
    // OnDisplayPowerChange when the state changed.
    void DisplayPowerReported(bool on);
    // Called by the backend once it listens for those reports.
    void SetDisplayPowerSource(const char* source) { FDisplayPowerSource = source; }

private:
    bool FDisplayOn = true;
    const char* FDisplayPowerSource = "none";
};

extern TScreen* Screen;
