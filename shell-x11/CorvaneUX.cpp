// The Linux program's window: where it draws, its engine, and the keys that
// close a window of its own. Portable: no Xlib.
#include "CorvaneUX.h"

#include "platform/ForeignWindow.h"

TFormX* FormX = nullptr;
SaverOptions Options;

TFormX::TFormX(TComponent* owner) : TForm(owner, "TFormX") {
    // Form description: run by hand, a resizable 16:10 window captioned with
    // the application title.
    SetBorderStyle(bsSizeable);
    SetClientWidth(960);
    SetClientHeight(600);
    SetColor(clBlack);
    SetCaption(Application->Title());
    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetAlign(alClient);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnKeyDown = [this](TObject* s, std::uint16_t& key, TShiftState sh) { FormKeyDown(s, key, sh); };

    if (Options.target == SaverOptions::GivenWindow)
        platform::UseForeignWindow(this, reinterpret_cast<TWindowHandle>(static_cast<std::uintptr_t>(Options.window)));
    else if (Options.target == SaverOptions::RootWindow)
        platform::UseForeignWindow(this, platform::ScreenRootWindow());
    // The window is checked now, before there is an engine: a bad one ends
    // the program with its one-line reason.
    Handle();
    FinishConstruction();
}

void TFormX::FormCreate(TObject*) {
    // Linux keeps the choice on the command line, where XScreenSaver puts
    // it, and reads no Corvane.ini.
    Engine = new TCorvane(Image1, true, TCorvane::SettingsSource::Caller);
    Engine->SetRotation(Options.rotation);
    Pause = new TFramePause(Engine->Timer(), this);
}

void TFormX::FormDestroy(TObject*) {
    delete Pause;
    Pause = nullptr;
    delete Engine;
    Engine = nullptr;
}

void TFormX::FormResize(TObject*) {
    if (Engine) Engine->ResizeBitmap();
}

void TFormX::FormKeyDown(TObject*, std::uint16_t& key, TShiftState) {
    // Only a window of the program's own hears keys: Esc or q close it.
    if (key == 0x1B || key == 'Q') Close();
}
