// The settings dialog: a live preview driven by its own timer, shown while
// the window that was in front is disabled. Windows only.
#pragma once

#include "TCorvane.h"
#include "platform/Forms.h"
#include "platform/Timer.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* owner);

    TImage* Image1;
    TTimer* Timer1;
    TWindowHandle OwnerWindow = nullptr;
    TCorvane* Engine = nullptr;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormShow(TObject* sender);
    void Timer1Timer(TObject* sender);
};

extern TForm3* Form3;
