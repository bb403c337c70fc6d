// The screen: the monitors of the desktop, each a rectangle in desktop
// coordinates (the primary one at 0, 0), and the event that says they changed.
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
};

extern TScreen* Screen;
