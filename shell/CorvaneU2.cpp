// The preview window: its form description, its handlers and its message entry.
// Windows only (window units may use the system directly).
#include "CorvaneU2.h"

#include <windows.h>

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
    Engine = new TCorvane(Image1, true);
    const int value = StrToInt(ParamStr(2));
    HWND host = reinterpret_cast<HWND>(static_cast<std::intptr_t>(value));
    // The handle comes from outside: only an existing window becomes the parent.
    if (!host || !IsWindow(host)) throw Exception("Window " + ParamStr(2) + " does not exist");
    SetParentWindow(host);
    WindowProc = [this](TMessage& message) { PreviewWndProc(message); };
    RECT r{};
    if (!GetWindowRect(host, &r)) return;
    SetClientWidth(r.right - r.left);
    SetClientHeight(r.bottom - r.top);
}

void TForm2::FormDestroy(TObject*) {
    delete Engine;
    Engine = nullptr;
}

void TForm2::FormResize(TObject*) {
    if (Engine) Engine->ResizeBitmap();
}

void TForm2::FormShow(TObject*) { ShowWindow(Application->Handle(), SW_HIDE); }

void TForm2::PreviewWndProc(TMessage& message) {
    if (message.Msg == WM_SYSCOMMAND) {
        Close();
        return;
    }
    WndProc(message);
}
