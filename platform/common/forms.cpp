// The portable half of forms: properties, the create and destroy events, Close,
// showing and alignment. The window itself is the backend's. No operating-system header.
#include "backend.h"
#include "platform/Forms.h"

TForm::TForm(TComponent* owner, String windowClassName)
    : TWinControl(owner), FWindowClassName(std::move(windowClassName)) {
    WindowProc = [this](TMessage& message) { WndProc(message); };
}

TForm::~TForm() {
    // The form part of the object is all that is left: messages that the
    // window still gets now see no form.
    DestroyHandle();
}

void TForm::FinishConstruction() {
    FLoading = false;
    if (OnCreate) {
        try {
            OnCreate(this);
        } catch (...) {
            Application->HandleException(this);
        }
    }
    if (FVisible) {
        FVisible = false;
        SetVisible(true);
    }
}

void TForm::BeforeDestruction() {
    if (FDestroying) return;
    FDestroying = true;
    if (FVisible || HandleAllocated()) {
        FVisible = false;
        ShowHandle(false);
    }
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            Application->HandleException(this);
        }
    }
}

TWindowHandle TForm::Handle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

void TForm::RecreateHandle() {
    if (!FHandle) return;
    DestroyHandle();
    CreateHandle();
    if (FVisible) ShowHandle(true);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == FBorderStyle) return;
    FBorderStyle = style;
    RecreateHandle();
}

void TForm::SetFormStyle(TFormStyle style) {
    if (style == FFormStyle) return;
    FFormStyle = style;
    RecreateHandle();
}

void TForm::SetWindowState(TWindowState state) {
    FWindowState = state;
    if (FVisible && HandleAllocated()) ShowHandle(true);
}

void TForm::SetParentWindow(TWindowHandle parent) {
    if (parent == FParentWindow) return;
    FParentWindow = parent;
    // A top-level window cannot become a child in place: it is made anew,
    // as a child, the next time it is needed.
    if (FHandle) DestroyHandle();
}

int TForm::ClientWidth() const {
    int width = 0, height = 0;
    GetClientSize(width, height);
    return width;
}

int TForm::ClientHeight() const {
    int width = 0, height = 0;
    GetClientSize(width, height);
    return height;
}

void TForm::SetClientWidth(int width) {
    FClientWidth = width < 0 ? 0 : width;
    if (FLoading) return;
    Handle();
    FClientHeight = ClientHeight();
    ApplyClientSize();
}

void TForm::SetClientHeight(int height) {
    FClientHeight = height < 0 ? 0 : height;
    if (FLoading) return;
    Handle();
    FClientWidth = ClientWidth();
    ApplyClientSize();
}

void TForm::SetColor(TColor color) {
    FColor = color;
    ApplyColor();
}

void TForm::SetCaption(const String& caption) {
    FCaption = caption;
    ApplyCaption();
}

void TForm::SetVisible(bool visible) {
    if (visible == FVisible) return;
    FVisible = visible;
    if (FLoading || FDestroying) return;
    if (visible) {
        Handle();
        if (OnShow) OnShow(this);
    }
    ShowHandle(visible);
}

void TForm::Close() {
    if (Application->MainForm() == this) Application->Terminate();
    else Hide();
}

void TForm::ClientResized() {
    AlignControls();
    if (OnResize) OnResize(this);
}

bool TForm::CanBeSeen() const { return platform::backend::FormSeen(this); }
