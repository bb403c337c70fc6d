// The settings dialog: its form description and its handlers.
// Windows only (window units may use the system directly).
#include "CorvaneU3.h"

#include <windows.h>

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* owner) : TForm(owner, "TForm3") {
    // Form description.
    SetCaption("Settings");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(353);
    SetClientHeight(328);
    SetColor(clBtnFace);
    // The preview's place inside its sunken panel (the panel comes with the
    // dialog's controls).
    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetBounds(9, 9, 335, 231);
    Timer1 = new TTimer(this);
    Timer1->SetInterval(40);
    Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    SetVisible(true);
    FinishConstruction();
}

void TForm3::FormCreate(TObject*) {
    OwnerWindow = GetForegroundWindow();
    EnableWindow(OwnerWindow, FALSE);
    Engine = new TCorvane(Image1, false);
    Engine->ResizeBitmap();
}

void TForm3::FormDestroy(TObject*) {
    delete Engine;
    Engine = nullptr;
    EnableWindow(OwnerWindow, TRUE);
    SetForegroundWindow(OwnerWindow);
}

void TForm3::FormShow(TObject*) { ShowWindow(Application->Handle(), SW_HIDE); }

void TForm3::Timer1Timer(TObject*) {
    if (Engine) Engine->RenderFrame();
}
