// The windows the full-screen saver puts over every monitor but the primary
// one, each showing the saver's animation at its monitor's size, and the
// component that keeps them over the monitors and renders into them.
// Portable: platform headers only, no operating-system header.
#pragma once

#include <functional>
#include <vector>

#include "FramePause.h"
#include "platform/Forms.h"
#include "platform/Screen.h"

// How the saver's frames reach the covers: what renders one frame of the
// saver's animation into several images (the engine's RenderFrame over them)
// and what gives an image a frame bitmap of its size. Empty: black covers.
struct TFrameSharing {
    std::function<void(const std::vector<TImage*>& images)> render;
    std::function<void(TImage* image)> fitBitmap;
};

// One cover: a borderless, topmost window exactly over one monitor, without a
// mouse pointer, whose image (with frames shared) has a frame bitmap of the
// monitor's size in physical pixels, black until a frame is rendered into it. Its input goes
// to the saver: key presses to the saver's key event, button presses and
// mouse moves to the saver's control.
class TSaverCover : public TForm {
public:
    TSaverCover(TComponent* owner, const TMonitor& monitor, TForm* saver, TControl* saverControl,
                const TFrameSharing& sharing);

    const TMonitor& Monitor() const { return FMonitor; }
    TImage* Image1;  // fills the cover, hides the pointer, hears the mouse, shows the frames

private:
    TMonitor FMonitor;
};

// Covers every monitor but the primary one while `saver` (a form maximised on
// the primary monitor) is on screen: the covers come up with it, follow the
// monitors when the display changes, and go when this component is destroyed,
// which its owner (the application, which made the saver before it) does
// just before it destroys the saver. Input on a cover counts as input on the
// saver: `saverImage` is the control whose mouse events the saver handles.
// With frames shared (from the engine that renders into `saverImage`), every
// tick that `pause` (on that engine's timer) lets through renders the
// animation's state into the saver's image and every cover's image, each at
// its own size, and advances the state once. Without them the covers stay black.
class TSaverCovers : public TComponent {
public:
    TSaverCovers(TComponent* owner, TForm* saver, TImage* saverImage, TFramePause* pause = nullptr,
                 TFrameSharing sharing = {});
    ~TSaverCovers() override;

    int CoverCount() const { return static_cast<int>(FCovers.size()); }
    TSaverCover* Cover(int index) const { return FCovers.at(static_cast<std::size_t>(index)); }

private:
    // One cover over each monitor but the primary one: covers whose monitor
    // is still there stay, the others go, new monitors get new covers. A
    // cover that cannot be made leaves its monitor uncovered until the next
    // change of the display; the saver runs all the same.
    void Layout();
    // One frame into the saver's image and every cover's.
    void RenderAll();

    TForm* FSaver;
    TImage* FSaverImage;
    TFramePause* FPause;
    TFrameSharing FSharing;
    TNotifyEvent FEngineTick;  // the frame this component took the place of, given back when it goes
    TNotifyEvent FSaverShow;   // the saver's own show handler, run first
    std::vector<TSaverCover*> FCovers;
};
