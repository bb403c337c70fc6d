// Controls: a rectangle in its parent's client area that can ask to be
// repainted, and the image control that shows a picture. Portable header.
#pragma once

#include "Classes.h"
#include "Graphics.h"

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner) : TComponent(owner) {}

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    virtual void SetBounds(int left, int top, int width, int height);

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* parent) { FParent = parent; }

    // Marks the control for repainting; the paint comes later from the message loop.
    virtual void Invalidate();

private:
    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
};

// A control that can hold others; it paints and invalidates its children.
class TWinControl : public TControl {
public:
    using TControl::TControl;

    // Called by a child that needs repainting. The portable form has no
    // window and paints nothing.
    virtual void InvalidateChild(TControl* child) { (void)child; }
};

// Paints its picture's bitmap at its top-left corner at the bitmap's own size.
class TImage : public TControl {
public:
    using TControl::TControl;

    TPicture* Picture() { return &FPicture; }

private:
    TPicture FPicture;
};
