// The Win32 backend's state, all of it in one place: the display-power
// reports' window, a display change on its way to the application, the form
// window classes registered, the controls' next id and the seen watches
// alive. Win32 backend only.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace platform::win32 {

class WindowWatch;  // visibility.cpp

// The system's power-setting reports (display_power.cpp): the window exists
// only while the system agreed to send reports to it, from WatchDisplayPower
// until StopDisplayPower.
struct DisplayPowerState {
    HWND window = nullptr;
    HPOWERNOTIFY registration = nullptr;
    const char* source = "none";  // which setting reports
};

struct State {
    DisplayPowerState displayPower;
    // A display change posted to the application's window and not yet
    // handled there (screen.cpp): the next one posts nothing.
    bool displayChangePending = false;
    // The form window classes registered so far (forms.cpp); a class lives with the process.
    std::set<std::wstring> formClasses;
    // The id the next child control is made with (std_ctrls.cpp).
    int nextControlId = 100;
    // The seen watches alive (visibility.cpp), each from its making to its end.
    std::vector<WindowWatch*> seenWatches;
};

// The backend's one state: made at its first use and never destroyed, so
// that the application's teardown at exit, which comes after the statics
// have gone, still finds it.
State& Backend();

}  // namespace platform::win32
