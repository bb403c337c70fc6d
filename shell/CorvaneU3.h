// The settings dialog: a live preview driven by its own timer with the title
// and credits painted over each frame, the rotation option, OK and Cancel;
// shown while the window that was in front is disabled. Sees only portable headers.
#pragma once

#include "TCorvane.h"
#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/Timer.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* owner);

    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TPanel* Panel2;
    TImage* Image1;
    TTimer* Timer1;
    TPanel* Panel1;
    TCheckBox* CheckBox1;
    TWindowHandle OwnerWindow = nullptr;
    TCorvane* Engine = nullptr;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormShow(TObject* sender);
    void CheckBox1Click(TObject* sender);
    void BitBtn1Click(TObject* sender);
    void BitBtn2Click(TObject* sender);
    void Timer1Timer(TObject* sender);

private:
    void DrawCredits();
};

extern TForm3* Form3;

// The five credit lines over the preview, top to bottom: who made it, what
// they are, their field of work in two lines, and how to reach them.
extern const char* const CreditLines[5];
