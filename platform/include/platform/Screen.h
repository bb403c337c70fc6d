// The screen: the monitors of the desktop, each a rectangle in desktop
// coordinates (the primary one at 0, 0), and the event that says they changed.
// Portable header: no operating-system header.
#pragma once

#include <vector>

#include "Classes.h"

struct TMonitor {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Primary = false;

    bool operator==(const TMonitor& o) const {
        return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height && Primary == o.Primary;
    }
};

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
