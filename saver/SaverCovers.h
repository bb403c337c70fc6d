// The black covers the full-screen saver puts over every monitor but the
// primary one, and the component that keeps them over the monitors.
// Portable: platform headers only, no operating-system header.
#pragma once

#include <vector>

#include "platform/Forms.h"
#include "platform/Screen.h"

// One cover: a borderless, topmost, black window exactly over one monitor,
// without a mouse pointer. Its input goes to the saver: key presses to the
// saver's key event, button presses and mouse moves to the saver's control.
class TSaverCover : public TForm {
public:
    TSaverCover(TComponent* owner, const TMonitor& monitor, TForm* saver, TControl* saverControl);

    const TMonitor& Monitor() const { return FMonitor; }
    TImage* Image1;  // fills the cover, hides the pointer, hears the mouse

private:
    TMonitor FMonitor;
};

// Covers every monitor but the primary one while `saver` (a form maximised on
// the primary monitor) is on screen: the covers come up with it, follow the
// monitors when the display changes, and go when this component is destroyed,
// which its owner (the application, which made the saver before it) does
// just before it destroys the saver. Input on a cover counts as input on the
// saver: `saverControl` is the control whose mouse events the saver handles.
class TSaverCovers : public TComponent {
public:
    TSaverCovers(TComponent* owner, TForm* saver, TControl* saverControl);
    ~TSaverCovers() override;

    int CoverCount() const { return static_cast<int>(FCovers.size()); }
    TSaverCover* Cover(int index) const { return FCovers.at(static_cast<std::size_t>(index)); }

private:
    // One cover over each monitor but the primary one: covers whose monitor
    // is still there stay, the others go, new monitors get new covers. A
    // cover that cannot be made leaves its monitor uncovered until the next
    // change of the display; the saver runs all the same.
    void Layout();

    TForm* FSaver;
    TControl* FSaverControl;
    TNotifyEvent FSaverShow;  // the saver's own show handler, run first
    std::vector<TSaverCover*> FCovers;
};
