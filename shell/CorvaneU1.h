// The full-screen saver window: borderless, topmost, maximised, one image
// control showing the engine's frames; closes on input. Sees only portable headers.
#pragma once

#include <cstdint>

#include "FramePause.h"
#include "SaverEndRule.h"
#include "TCorvane.h"
#include "platform/Forms.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    TImage* Image1;
    TCorvane* Engine = nullptr;
    // No frames while the display is off or the window cannot be seen:
    // created with the engine, deleted before it.
    TFramePause* Pause = nullptr;
    // Which input ends the saver: any key or button, the twelfth mouse move,
    // counted over this window and the covers of the other monitors, which
    // pass their input to it.
    SaverEndRule EndRule;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormResize(TObject* sender);
    void FormShow(TObject* sender);
    void FormKeyDown(TObject* sender, std::uint16_t& key, TShiftState shift);
    void Image1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
};

extern TForm1* Form1;
