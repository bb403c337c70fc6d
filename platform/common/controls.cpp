// Geometry, parents, alignment and repaint requests of controls.
// Portable: no operating-system header.
#include <algorithm>

#include "platform/Controls.h"

// Leaves the parent's list, so that AlignControls never reaches a destroyed control.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    FWidth = width < 0 ? 0 : width;
    FHeight = height < 0 ? 0 : height;
}

// Drops the control from the old parent's list before joining the end of the new one, so it is
// never in two lists. The old parent is not realigned.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (FParent) {
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FParent = parent;
    if (FParent) {
        FParent->FControls.push_back(this);
        if (FAlign == alClient) FParent->AlignControls();
    }
}

void TControl::SetAlign(TAlign align) {
    FAlign = align;
    // Changing from alClient to another alignment moves nothing: the control keeps its last
    // bounds.
    if (FParent && FAlign == alClient) FParent->AlignControls();
}

void TControl::Invalidate() {
    if (FParent) FParent->InvalidateChild(this);
}

TWinControl::~TWinControl() {
    // Children that outlive their parent forget it.
    for (TControl* control : FControls) control->FParent = nullptr;
}

void TWinControl::GetClientSize(int& width, int& height) const {
    width = Width();
    height = Height();
}

void TWinControl::GetAlignRect(int& left, int& top, int& width, int& height) const {
    left = 0;
    top = 0;
    GetClientSize(width, height);
}

// Gives every alClient control the same full rectangle, so several of them overlap instead of
// sharing the space.
void TWinControl::AlignControls() {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    GetAlignRect(left, top, width, height);
    for (TControl* control : FControls)
        if (control->Align() == alClient) control->SetBounds(left, top, width, height);
}
