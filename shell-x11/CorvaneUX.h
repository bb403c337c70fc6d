// The Linux program's one window: the screen saver's window, the root window,
// a window given by id, or a resizable window of its own; one image control
// showing the engine's frames. Portable: no Xlib.
#pragma once

#include <cstdint>

#include "FramePause.h"
#include "SaverOptions.h"
#include "TCorvane.h"
#include "platform/Forms.h"

class TFormX : public TForm {
public:
    // Raises Exception, with a one-line message, when the window to draw into
    // does not exist or has a visual the program cannot draw on.
    explicit TFormX(TComponent* owner);

    TImage* Image1;
    TCorvane* Engine = nullptr;
    // No frames while the window cannot be seen (unmapped, part of a window
    // that is unmapped, or fully covered): created with the engine, deleted before it.
    TFramePause* Pause = nullptr;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormResize(TObject* sender);
    void FormKeyDown(TObject* sender, std::uint16_t& key, TShiftState shift);
};

extern TFormX* FormX;
// The options the program was started with; set before the form is created.
extern SaverOptions Options;
