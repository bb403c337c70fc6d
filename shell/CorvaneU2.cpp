// The preview window: its form description, its handlers and its message entry.
// Sees only portable headers; the host's window is reached through the platform.
#include "CorvaneU2.h"

#include "platform/ForeignWindow.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* owner) : TForm(owner, "TForm2") {
    // Form description.
    SetBorderStyle(bsNone);
    SetPosition(poDefault);
    SetClientWidth(193);
    SetClientHeight(144);
    SetColor(clBlack);
    SetCaption("Form2");
    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetAlign(alClient);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishConstruction();
}

void TForm2::FormCreate(TObject*) {
    Engine = new TCorvane(Image1, true, TCorvane::SettingsSource::File);
    const TWindowHandle host = platform::WindowFromNumber(StrToInt(ParamStr(2)));
    // The handle comes from outside. When it names no window (0 among them)
    // there is nothing to show the preview in: end at once, showing nothing.
    if (!platform::WindowExists(host)) {
        Application->SetShowMainForm(false);
        Application->Terminate();
        return;
    }
    FHost = host;
    SetParentWindow(host);
    WindowProc = [this](TMessage& message) { PreviewWndProc(message); };
    int width = 0, height = 0;
    platform::GetWindowSize(host, width, height);
    SetClientWidth(width);
    SetClientHeight(height);
    HostWatch = new TTimer(this);
    HostWatch->SetInterval(250);
    HostWatch->SetOnTimer([this](TObject* s) { HostWatchTimer(s); });
    Pause = new TFramePause(Engine->Timer(), this);
}

void TForm2::FormDestroy(TObject*) {
    delete Pause;
    Pause = nullptr;
    delete Engine;
    Engine = nullptr;
}

void TForm2::FormResize(TObject*) {
    // Without an engine (its construction failed) there is no bitmap to size.
    if (Engine) Engine->ResizeBitmap();
}

void TForm2::FormShow(TObject*) { Application->HideTaskbarButton(); }

void TForm2::PreviewWndProc(TMessage& message) {
    if (message.Msg == wmSysCommand) {
        Close();
        return;
    }
    // The form never destroys its own window while it listens here, so this
    // is the host taking the preview down with its window.
    if (message.Msg == wmDestroy) Close();
    WndProc(message);
}

void TForm2::HostWatchTimer(TObject*) {
    if (!platform::WindowExists(FHost)) Close();
}
