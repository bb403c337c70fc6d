// The portable half of windowed controls, buttons, check boxes and panels:
// properties, the tab sequence and what a click or a change of state raises.
// No operating-system header.
#include <algorithm>

#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

// Property changes here follow one pattern: store the new value, then let an Apply method,
// AlignControls or Invalidate carry it to the window and the child controls. Clicks arrive through
// Notify as codes, and the button classes turn ncClicked into Click, which raises OnClick. Tab
// order and window creation walk the control tree recursively, passing over controls that are not
// windowed.
void TWindowedControl::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    ApplyBounds();
    AlignControls();
}

void TWindowedControl::SetCaption(const String& caption) {
    FCaption = caption;
    ApplyCaption();
}

TForm* TWindowedControl::ParentForm() const {
    // The search starts at the parent, so a form is never its own answer.
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TForm*>(p)) return form;
    return nullptr;
}

void TWindowedControl::Click() {
    if (OnClick) OnClick(this);
}

void TWindowedControl::Notify(int) {}

std::vector<TWindowedControl*> TWindowedControl::TabSequence(const TWinControl* container) {
    std::vector<TWindowedControl*> children;
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TWindowedControl*>(container->Control(i))) children.push_back(c);
    // Stable, so controls with equal TabOrder keep their order in the container: orders 1, 0, 1
    // give second, first, third.
    std::stable_sort(children.begin(), children.end(),
                     [](const TWindowedControl* a, const TWindowedControl* b) { return a->TabOrder() < b->TabOrder(); });
    std::vector<TWindowedControl*> sequence;
    for (TWindowedControl* c : children) {
        if (c->TabStop()) sequence.push_back(c);
        // Inner controls come right after their container, even when the container itself is no
        // tab stop.
        for (TWindowedControl* inner : TabSequence(c)) sequence.push_back(inner);
    }
    return sequence;
}

void TWindowedControl::CreateChildHandles(const TWinControl* container, TWindowHandle parentWindow) {
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TWindowedControl*>(container->Control(i))) {
            c->CreateHandle(parentWindow);
            // Children need their parent's window, so without a handle the whole branch is
            // skipped.
            if (c->HandleAllocated()) CreateChildHandles(c, c->Handle());
        }
}

void TButton::Notify(int code) {
    if (code == ncClicked) Click();
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == FChecked) return;
    // Set before Click, so OnClick reads the new state; setting Checked from code raises OnClick
    // too.
    FChecked = checked;
    ApplyChecked();
    Click();
}

void TCheckBox::Notify(int code) {
    // The box does not tick itself: a click is a change of Checked.
    if (code == ncClicked) SetChecked(!FChecked);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    FKind = kind;
    switch (kind) {
        case bkOK:
            SetCaption("OK");
            SetGlyph(bgCheckMark);
            SetDefault(true);
            SetModalResult(1);
            break;
        case bkCancel:
            SetCaption("Cancel");
            SetGlyph(bgCross);
            SetCancel(true);
            SetModalResult(2);
            break;
        // Caption, glyph and roles from an earlier kind stay as they are.
        case bkCustom: break;
    }
}

void TPanel::SetBevelOuter(TBevelCut cut) {
    FBevelOuter = cut;
    // The bevel count sets the area GetAlignRect leaves to the children, so they are laid out
    // again.
    AlignControls();
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut cut) {
    FBevelInner = cut;
    AlignControls();
    Invalidate();
}

void TPanel::GetAlignRect(int& left, int& top, int& width, int& height) const {
    // Each visible bevel takes FBevelWidth per side: two bevels of width 2 give edge 4, and a
    // panel 100 wide keeps 92.
    const int edge = ((FBevelOuter != bvNone) + (FBevelInner != bvNone)) * FBevelWidth;
    left = edge;
    top = edge;
    width = std::max(Width() - 2 * edge, 0);
    height = std::max(Height() - 2 * edge, 0);
}
