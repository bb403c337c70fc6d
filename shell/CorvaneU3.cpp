// The settings dialog: its form description and its handlers.
// Sees only portable headers; the window in front is reached through the platform.
#include "CorvaneU3.h"

#include "platform/ForeignWindow.h"

TForm3* Form3 = nullptr;

const char* const CreditLines[5] = {
    "Made by the Corvane team",
    "Screen-saver developers",
    "Exact arithmetic and",
    "fast multi-threaded rendering",
    "corvane@example.org",
};

TForm3::TForm3(TComponent* owner) : TForm(owner, "TForm3") {
    // Form description.
    SetCaption("Settings");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(353);
    SetClientHeight(328);
    SetColor(clBtnFace);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-13);

    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetParent(this);
    BitBtn1->SetBounds(160, 295, 89, 26);
    BitBtn1->SetKind(bkOK);
    BitBtn1->SetTabOrder(0);
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };

    BitBtn2 = new TBitBtn(this);
    BitBtn2->SetParent(this);
    BitBtn2->SetBounds(256, 295, 89, 26);
    BitBtn2->SetKind(bkCancel);
    BitBtn2->SetTabOrder(1);
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };

    Panel2 = new TPanel(this);
    Panel2->SetParent(this);
    Panel2->SetBounds(8, 8, 337, 233);
    Panel2->SetBevelOuter(bvLowered);
    Panel2->SetTabOrder(2);

    Image1 = new TImage(this);
    Image1->SetParent(Panel2);
    Image1->SetAlign(alClient);  // 1, 1, 335 x 231 inside the panel's edge

    Timer1 = new TTimer(this);
    Timer1->SetInterval(40);
    Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetBounds(8, 247, 337, 42);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetTabOrder(3);

    CheckBox1 = new TCheckBox(this);
    CheckBox1->SetParent(Panel1);
    CheckBox1->SetBounds(17, 13, 296, 17);
    CheckBox1->SetCaption("Activate rotation effect");
    CheckBox1->SetTabOrder(0);
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    SetVisible(true);
    FinishConstruction();
}

void TForm3::FormCreate(TObject*) {
    OwnerWindow = platform::ForegroundWindow();
    if (OwnerWindow) platform::EnableWindowInput(OwnerWindow, false);
    Engine = new TCorvane(Image1, false, TCorvane::SettingsSource::File);
    // Ticking the box is a change of state: CheckBox1Click stores it back,
    // so any stored non-zero flag becomes exactly 1.
    CheckBox1->SetChecked(Engine->GetRotation());
    Engine->ResizeBitmap();
}

void TForm3::FormDestroy(TObject*) {
    delete Engine;
    Engine = nullptr;
    // The owner may have gone meanwhile; its handle then names nothing of ours to touch.
    if (OwnerWindow && platform::WindowExists(OwnerWindow)) {
        platform::EnableWindowInput(OwnerWindow, true);
        platform::ActivateWindow(OwnerWindow);
    }
}

void TForm3::FormShow(TObject*) { Application->HideTaskbarButton(); }

void TForm3::CheckBox1Click(TObject*) {
    if (Engine) Engine->SetRotation(CheckBox1->Checked());
}

void TForm3::BitBtn1Click(TObject*) {
    // Without an engine the stored setting is unknown (its file could not be
    // read): OK then closes without writing, so that it is not overwritten.
    if (Engine) Engine->SaveSettings();
    Close();
}

void TForm3::BitBtn2Click(TObject*) { Close(); }

void TForm3::Timer1Timer(TObject*) {
    if (!Engine) return;
    Engine->RenderFrame();
    DrawCredits();
}

void TForm3::DrawCredits() {
    TCanvas* canvas = Image1->Canvas();
    TFont* font = canvas->Font();
    font->SetColor(clWhite);
    const int x = Image1->Width() / 2;
    font->SetName("Times New Roman");
    font->SetStyle(font->Style() | fsBold);
    font->SetSize(14);
    // The frame shows between the strokes; each line is centred on x.
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetTextAlign(taCenter);
    canvas->TextOut(x, 14, Application->Title());
    font->SetSize(10);
    canvas->TextOut(x, 60, CreditLines[0]);
    canvas->TextOut(x, 79, CreditLines[1]);
    canvas->TextOut(x, 117, CreditLines[2]);
    canvas->TextOut(x, 136, CreditLines[3]);
    font->SetName("MS Sans Serif");
    font->SetSize(9);
    canvas->TextOut(x, 174, CreditLines[4]);
}
