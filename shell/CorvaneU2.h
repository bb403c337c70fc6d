// The preview window: a borderless child of the screen-saver host's window,
// as large as it, showing the engine's frames. Sees only portable headers.
#pragma once

#include "FramePause.h"
#include "TCorvane.h"
#include <memory>

#include "platform/Forms.h"
#include "platform/SeenWatch.h"
#include "platform/Timer.h"

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* owner);

    TImage* Image1;
    TCorvane* Engine = nullptr;
    // No frames while the display is off or the host window is hidden or
    // minimised: created once the host is known, deleted before the engine.
    TFramePause* Pause = nullptr;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormResize(TObject* sender);
    void FormShow(TObject* sender);
    // The window's message entry point from FormCreate on.
    void PreviewWndProc(TMessage& message);

private:
    // Ends the program once the host window is gone, since a host that
    // destroys its window need not tell the preview first. Asked whenever the
    // platform reports a change of the windows that hold the preview (a
    // window destroyed, its program ended), or every 250 ms where it reports
    // nothing of the kind.
    void CheckHost();

    TWindowHandle FHost = nullptr;
    std::unique_ptr<platform::SeenWatch> HostWatch;
    TTimer* HostLook = nullptr;
};

extern TForm2* Form2;
