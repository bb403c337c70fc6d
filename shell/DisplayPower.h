// Hearing from the system when the display goes off and comes back, for a
// frame pause, and whether a preview's host window can be seen. Windows only
// (window units may use the system directly).
#pragma once

#include "FramePause.h"
#include "platform/Classes.h"

// The class of the hidden window that receives the display's power reports;
// one per saver or preview process.
inline constexpr wchar_t DisplayPowerWindowClass[] = L"TDisplayPowerWindow";

class TDisplayPower {
public:
    // Asks the system for reports of the display's state (the console's
    // display state where the system has it, else the monitor's power) and
    // hands every report to `pause`. On a system without such reports the
    // display counts as on throughout.
    explicit TDisplayPower(TFramePause* pause);
    ~TDisplayPower();  // stops the reports before `pause` may go
    TDisplayPower(const TDisplayPower&) = delete;
    TDisplayPower& operator=(const TDisplayPower&) = delete;

    // Which reports the system agreed to send: "console display state",
    // "monitor power", or "none".
    const char* Source() const { return FSource; }

private:
    TFramePause* FPause;
    TWindowHandle FWindow = nullptr;
    void* FNotification = nullptr;
    const char* FSource = "none";

    friend struct DisplayPowerWindow;
};

// Whether a preview's host window can be seen: it and every window above it
// shown, and neither it nor its top-level window minimised.
bool HostWindowSeen(TWindowHandle host);
