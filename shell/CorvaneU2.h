// The preview window: a borderless child of the screen-saver host's window,
// as large as it, showing the engine's frames. Windows only.
#pragma once

#include "TCorvane.h"
#include "platform/Forms.h"

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* owner);

    TImage* Image1;
    TCorvane* Engine = nullptr;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormResize(TObject* sender);
    void FormShow(TObject* sender);
    // The window's message entry point from FormCreate on.
    void PreviewWndProc(TMessage& message);
};

extern TForm2* Form2;
