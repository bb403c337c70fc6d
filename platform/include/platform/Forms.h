// Forms: top-level (or hosted) windows with their border, style, placement,
// colour and events, and the template that creates them for the application.
// Portable header: windows are opaque handles here, no operating-system header.
#pragma once

#include <cstdint>
#include <functional>

#include "Application.h"
#include "Canvas.h"
#include "Controls.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poScreenCenter };

// One window message as the form's message entry point sees it. Result is
// what the window procedure answers.
struct TMessage {
    unsigned Msg;
    std::uintptr_t WParam;
    std::intptr_t LParam;
    std::intptr_t Result;
};
using TWndMethod = std::function<void(TMessage& message)>;

// The numbers of the messages a form's message entry point may look for
// (those of Windows, where the window system sends them).
constexpr unsigned wmDestroy = 0x0002;     // the window is being destroyed
constexpr unsigned wmSysCommand = 0x0112;  // a command of the window menu, or the system's (close, screen saver)

using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;

class TForm : public TWinControl {
public:
    // `windowClassName` names the window class the form's window is made of.
    TForm(TComponent* owner, String windowClassName);
    ~TForm() override;

    // Hides the window and runs OnDestroy; called once, by the owner, while
    // the whole form (its controls too) still exists.
    void BeforeDestruction() override;

    // The window, made when first asked for. Null on a system without windows.
    TWindowHandle Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    const String& WindowClassName() const { return FWindowClassName; }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle style);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState state);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }

    // The client area's size; setting either makes the window if needed.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void GetClientSize(int& width, int& height) const override;

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // The font of the form's controls.
    TFont* Font() { return &FFont; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption);

    // Showing runs OnShow, makes the window if needed and puts it on screen.
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Whether what the window shows can be seen at all, as the window system
    // last reported it: false while the window (or a window it is part of) is
    // unmapped, hidden, minimised or fully covered. True where the system
    // reports nothing.
    bool CanBeSeen() const;

    // A window of another program (or null) that this form's window becomes
    // a child of; the window is made anew as such when next needed.
    TWindowHandle ParentWindow() const { return FParentWindow; }
    void SetParentWindow(TWindowHandle parent);

    // Asks the form to close: on the main form the application terminates
    // (its loop ends); nothing is hidden or destroyed here.
    void Close();

    // The form's message entry point. Every message of the window goes
    // through it; it starts out as WndProc and may be replaced.
    TWndMethod WindowProc;
    // The standard handling of a message.
    virtual void WndProc(TMessage& message);

    void InvalidateChild(TControl* child) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnResize;
    TNotifyEvent OnShow;
    TKeyEvent OnKeyDown;

protected:
    // Ends the construction from the form description: OnCreate runs (an
    // exception from it is shown and construction goes on), then a form
    // described as visible shows itself. Each form class calls it last in its
    // constructor.
    void FinishConstruction();

private:
    friend struct FormWindows;
    // The backend's side (win32/forms.cpp; headless/forms.cpp has no windows).
    void CreateHandle();
    void DestroyHandle();
    void ShowHandle(bool show);
    void ApplyClientSize();
    void ApplyCaption();
    void ApplyColor();

    void RecreateHandle();
    // The window's client size changed: align the controls, then OnResize.
    void ClientResized();

    String FWindowClassName;
    TWindowHandle FHandle = nullptr;
    bool FResizePending = false;  // a resize waits for the frame in hand
    TWindowHandle FParentWindow = nullptr;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    TPosition FPosition = poDefaultPosOnly;
    int FClientWidth = 0;
    int FClientHeight = 0;
    TColor FColor = clBtnFace;
    TFont FFont;
    String FCaption;
    bool FVisible = false;
    bool FLoading = true;
    bool FDestroying = false;
};

template <class T>
void TApplication::CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    FormCreated(form);
}
