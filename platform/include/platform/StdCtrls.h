// Controls with a window of their own inside a form: the windowed control
// (tab order, focus, caption, click), the push button and the check box.
// Portable header: windows are opaque handles here, no operating-system header.
#pragma once

#include <vector>

#include "Controls.h"
#include "SysUtils.h"

class TForm;

class TWindowedControl : public TWinControl {
public:
    explicit TWindowedControl(TComponent* owner) : TWinControl(owner) {}
    ~TWindowedControl() override;

    // Moves the window too, and re-aligns the children.
    void SetBounds(int left, int top, int width, int height) override;
    void Invalidate() override;
    void InvalidateChild(TControl* child) override;

    // The control's window; made with its parent form's window.
    TWindowHandle Handle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != nullptr; }

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption);

    // Place in the tab sequence among the windowed siblings (smaller first),
    // and whether Tab stops here at all.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int order) { FTabOrder = order; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool stop) { FTabStop = stop; }

    void SetFocus();
    bool Focused() const;

    // The form the control is on (through its parents), or null.
    TForm* ParentForm() const;

    // Raises OnClick.
    virtual void Click();
    TNotifyEvent OnClick;

    // The controls of a container that Tab stops at, in tab sequence: its
    // windowed children by tab order, each container's own in its place.
    static std::vector<TWindowedControl*> TabSequence(const TWinControl* container);
    // Makes the windows of a container's windowed children (and theirs)
    // inside `parentWindow`.
    static void CreateChildHandles(const TWinControl* container, TWindowHandle parentWindow);

    // What the control's window reports (button notification codes), from
    // the backend.
    virtual void Notify(int code);

    struct Native;  // the backend's record of the window

protected:
    // Backend: makes the window (the class picks its kind) and forgets it.
    void CreateHandle(TWindowHandle parentWindow);
    void ApplyCaption();
    void ApplyBounds();

private:
    friend struct ControlWindows;
    TWindowHandle FHandle = nullptr;
    Native* FNative = nullptr;
    String FCaption;
    int FTabOrder = 0;
    bool FTabStop = false;
};

// A push button. The default button is clicked by Enter when the focus is on
// no button; the cancel button by Esc.
class TButton : public TWindowedControl {
public:
    explicit TButton(TComponent* owner) : TWindowedControl(owner) { SetTabStop(true); }

    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    // Modal result (1 OK, 2 Cancel); no form here runs modally, so it only describes the button.
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }

    void Notify(int code) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
};

// A check box. Every change of Checked, by the user or the program, raises
// OnClick; setting the value it already has raises nothing.
class TCheckBox : public TWindowedControl {
public:
    explicit TCheckBox(TComponent* owner) : TWindowedControl(owner) { SetTabStop(true); }

    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);

    void Notify(int code) override;

private:
    void ApplyChecked();
    bool FChecked = false;
};

// Notification codes that the backend passes to Notify.
constexpr int ncClicked = 0;
constexpr int ncFocused = 1;
constexpr int ncUnfocused = 2;
