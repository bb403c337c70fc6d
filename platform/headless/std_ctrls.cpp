// Windowed controls without a window system: geometry, tab order and state
// only; no window is made, focus and painting do nothing. Headless backend only.
#include "platform/StdCtrls.h"

TWindowedControl::~TWindowedControl() = default;
void TWindowedControl::Invalidate() {}
void TWindowedControl::InvalidateChild(TControl*) {}
void TWindowedControl::SetFocus() {}
bool TWindowedControl::Focused() const { return false; }
void TWindowedControl::CreateHandle(TWindowHandle) {}
void TWindowedControl::ApplyCaption() {}
void TWindowedControl::ApplyBounds() {}
void TCheckBox::ApplyChecked() {}
