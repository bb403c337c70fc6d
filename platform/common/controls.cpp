// Geometry and repaint requests of controls. Portable: no operating-system header.
#include "platform/Controls.h"

void TControl::SetBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    FWidth = width < 0 ? 0 : width;
    FHeight = height < 0 ? 0 : height;
}

void TControl::Invalidate() {
    if (FParent) FParent->InvalidateChild(this);
}
