// Forms without a window system: a form keeps its properties and events but
// never has a window, so nothing is shown, painted or sent. Headless backend only.
#include "../common/backend.h"
#include "platform/Forms.h"

void TForm::CreateHandle() {}
void TForm::DestroyHandle() {}
void TForm::ShowHandle(bool) {}
void TForm::ApplyClientSize() { ClientResized(); }
void TForm::ApplyCaption() {}
void TForm::ApplyColor() {}

void TForm::GetClientSize(int& width, int& height) const {
    width = FClientWidth;
    height = FClientHeight;
}

void TForm::InvalidateChild(TControl*) {}

void TForm::WndProc(TMessage& message) { message.Result = 0; }
