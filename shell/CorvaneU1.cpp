// The full-screen saver window: its form description and its seven handlers.
// Sees only portable headers.
#include "CorvaneU1.h"

// Ties the engine's life to that of the full-screen window. Creation builds the engine on the
// image control, then the pause object on the engine's timer; destruction undoes this in reverse.
// A key, a mouse button or repeated mouse movement closes the window.
TForm1* Form1 = nullptr;
// Counts moves across handler calls; nothing in these handlers sets it back to zero.
std::int32_t MouseMoveCount = 0;

TForm1::TForm1(TComponent* owner) : TForm(owner, "TForm1") {
    // Form description.
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetWindowState(wsMaximized);
    SetClientWidth(536);
    SetClientHeight(343);
    SetColor(clBlack);
    SetCaption("Form1");
    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetAlign(alClient);
    Image1->SetCursor(crNone);
    Image1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { Image1MouseDown(s, b, sh, x, y); };
    Image1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Image1MouseMove(s, sh, x, y); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnKeyDown = [this](TObject* s, std::uint16_t& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    FinishConstruction();
}

void TForm1::FormCreate(TObject*) {
    Application->SetScreenSaverRunning(true);
    Engine = new TCorvane(Image1, true, TCorvane::SettingsSource::File);
    // Needs the engine's timer, so the engine has to exist first.
    Pause = new TFramePause(Engine->Timer(), this);
}

void TForm1::FormDestroy(TObject*) {
    // Built on the engine's timer, so it goes before the engine.
    delete Pause;
    Pause = nullptr;
    delete Engine;
    // FormResize tests this pointer: cleared, a later resize does nothing.
    Engine = nullptr;
    Application->SetScreenSaverRunning(false);
}

void TForm1::FormResize(TObject*) {
    // Without an engine (its construction failed) there is no bitmap to size.
    if (Engine) Engine->ResizeBitmap();
}

void TForm1::FormShow(TObject*) { Application->HideTaskbarButton(); }

void TForm1::FormKeyDown(TObject*, std::uint16_t&, TShiftState) { Close(); }

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Close(); }

void TForm1::Image1MouseMove(TObject*, TShiftState, int, int) {
    const std::int32_t seen = MouseMoveCount;
    MouseMoveCount = seen + 1;
    // `seen` excludes the current move: the first eleven see 0 to 10 and pass, the twelfth sees 11
    // and closes.
    if (seen > 10) Close();
}
