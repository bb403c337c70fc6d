// Controls: a rectangle in its parent's client area that can ask to be
// repainted and hears the mouse, and the image control that shows a picture. Portable header.
#pragma once

#include <cstdint>
#include <functional>

#include "Classes.h"
#include "Graphics.h"

class TWinControl;

// Modifier keys and mouse buttons held during an input event.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

// The mouse pointer shown over a control: crDefault, crNone (no pointer).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;

// alClient: the control always fills its parent's client area.
enum TAlign { alNone, alClient };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner) : TComponent(owner) {}
    ~TControl() override;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    virtual void SetBounds(int left, int top, int width, int height);

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* parent);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor) { FCursor = cursor; }

    // Marks the control for repainting; the paint comes later from the message loop.
    virtual void Invalidate();

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;

private:
    friend class TWinControl;
    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    TCursor FCursor = crDefault;
};

// A control that can hold others; it paints, aligns and invalidates its children.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;

    // Called by a child that needs repainting. The portable form has no
    // window and paints nothing.
    virtual void InvalidateChild(TControl* child) { (void)child; }

    // The controls whose parent this is, in the order they were inserted.
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Control(int index) const { return FControls.at(static_cast<std::size_t>(index)); }

    // The area the children live in, at (0, 0); the portable form uses its own size.
    virtual void GetClientSize(int& width, int& height) const;
    // The part of the client area that alClient children fill; all of it
    // unless the control keeps a border for itself.
    virtual void GetAlignRect(int& left, int& top, int& width, int& height) const;
    // Gives every alClient child the align rectangle.
    void AlignControls();

private:
    friend class TControl;
    std::vector<TControl*> FControls;
};

// Paints its picture's bitmap at its top-left corner at the bitmap's own size.
class TImage : public TControl {
public:
    using TControl::TControl;

    TPicture* Picture() { return &FPicture; }
    // The canvas of the picture's bitmap: what it draws becomes the bitmap's pixels.
    TCanvas* Canvas() { return FPicture.Bitmap()->Canvas(); }

private:
    TPicture FPicture;
};
