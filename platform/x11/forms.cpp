// Form windows on X: a top-level window of the program's own (titled, resizable,
// closed by the window manager's close button), or a window of another client
// that the form draws into; size changes, exposure, keys and closing turned
// into the form's events; invalidated images put into the window. X11 backend only.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <map>
#include <memory>

#include "../common/backend.h"
#include "ancestors.h"
#include "display.h"
#include "form_windows.h"
#include "pixel_layout.h"
#include "platform/Forms.h"
#include "platform/SeenWatch.h"
#include "state.h"
#include "window_image.h"

using platform::x11::FormWindow;

namespace {

// A form has an entry here from the end of CreateHandle until DestroyHandle. The methods below
// look it up with find, so a call on a form without a window does nothing, or falls back to the
// form's own fields.
std::map<TForm*, FormWindow>& Windows() { return platform::x11::Backend().forms; }

// With False the server makes the atom if no client has yet, so the result can be compared or used
// straight away.
Atom InternAtom(const char* name) { return XInternAtom(platform::x11::Connection(), name, False); }

// The server's bits per pixel for images of a depth (0 when it has no such format).
int BitsPerPixel(Display* dpy, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    int bits = 0;
    // A depth has one format: depth 24 commonly comes at 32 bits per pixel, which PixelLayout::For
    // accepts, while a packed 24 is refused there. If the list is null, count stays 0 and so does
    // the result.
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return bits;
}

// Both callers in CreateHandle run this before the form is entered in Windows(), so a refused
// visual leaves the form without a handle. The window serves only to name itself in the message.
platform::x11::PixelLayout LayoutOrThrow(Display* dpy, Window window, const XWindowAttributes& attributes) {
    const Visual* v = attributes.visual;
    const platform::x11::VisualFormat format{v->c_class,
                                             attributes.depth,
                                             BitsPerPixel(dpy, attributes.depth),
                                             static_cast<std::uint32_t>(v->red_mask),
                                             static_cast<std::uint32_t>(v->green_mask),
                                             static_cast<std::uint32_t>(v->blue_mask)};
    platform::x11::PixelLayout layout;
    String why;
    if (!platform::x11::PixelLayout::For(format, layout, why))
        throw Exception("cannot draw on window " + platform::x11::WindowText(window) + ": " + why);
    return layout;
}

// Virtual-key codes, as the portable layer knows keys: letters as capitals,
// digits as themselves, Escape 0x1B; other keys by their keysym's low 16 bits.
std::uint16_t VirtualKey(KeySym sym) {
    // The keysyms of Latin letters are their ASCII codes: XK_q is 0x71, less 0x61 plus 0x41 gives
    // 0x51, 'Q'.
    if (sym >= XK_a && sym <= XK_z) return static_cast<std::uint16_t>(sym - XK_a + 'A');
    if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9)) return static_cast<std::uint16_t>(sym);
    if (sym == XK_Escape) return 0x1B;
    // Function and editing keys keep their X values, so XK_Return arrives as 0xFF0D, not as 0x0D.
    return static_cast<std::uint16_t>(sym & 0xFFFF);
}

// Caps Lock and Num Lock are left out. X gives the modifiers as they were just before the event,
// so pressing Shift itself reports no ssShift.
TShiftState KeyShift(unsigned state) {
    TShiftState shift = 0;
    if (state & ShiftMask) shift |= ssShift;
    if (state & ControlMask) shift |= ssCtrl;
    if (state & Mod1Mask) shift |= ssAlt;
    return shift;
}

}  // namespace

// Handles an event already matched to its form. Exposure, mapping and visibility only set flags in
// the FormWindow; the drawing is left to PaintInvalidatedForms, so several events in one round
// cost a single paint.
struct FormWindows {
    static void Dispatch(TForm* form, FormWindow& fw, XEvent& event) {
        switch (event.type) {
            // This also comes for moves and restacking; comparing sizes keeps those from laying
            // out the form again.
            case ConfigureNotify:
                if (event.xconfigure.width != form->FClientWidth || event.xconfigure.height != form->FClientHeight)
                    Resized(form, event.xconfigure.width, event.xconfigure.height);
                break;
            case Expose:
                // The count is of Expose events still to follow, so only the last of a group marks
                // the form.
                if (event.xexpose.count == 0 && fw.everInvalidated) fw.dirty = true;
                break;
            case KeyPress:
                if (form->OnKeyDown) {
                    char text[8];
                    KeySym sym = NoSymbol;
                    // Shift is already applied to the keysym found here, so both XK_a and XK_A can
                    // come; VirtualKey folds them into 'A'.
                    XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
                    std::uint16_t key = VirtualKey(sym);
                    form->OnKeyDown(form, key, KeyShift(event.xkey.state));
                }
                break;
            case ClientMessage:
                // The window manager's close request: WM_DELETE_WINDOW of the WM_PROTOCOLS message.
                if (event.xclient.message_type == InternAtom("WM_PROTOCOLS") && event.xclient.format == 32 &&
                    static_cast<Atom>(event.xclient.data.l[0]) == InternAtom("WM_DELETE_WINDOW"))
                    form->Close();
                break;
            case DestroyNotify:
                platform::x11::WindowDestroyed(event.xdestroywindow.window);
                break;
            case MapNotify:
                fw.mapped = true;
                break;
            case UnmapNotify:
                fw.mapped = false;
                break;
            case VisibilityNotify:
                // A partly covered window still counts as seen.
                fw.covered = event.xvisibility.state == VisibilityFullyObscured;
                break;
            default:
                break;
        }
    }

    // The fields are set first because GetClientSize answers from them: whatever asks during
    // SetBounds or ClientResized gets the new size. The position is kept as it was.
    static void Resized(TForm* form, int width, int height) {
        form->FClientWidth = width;
        form->FClientHeight = height;
        form->SetBounds(form->Left(), form->Top(), width, height);
        form->ClientResized();
    }
};

// Builds the FormWindow in a local and stores it only at the end, so each throw leaves FHandle
// null and a later call can try again. The two branches differ in who owns the window; both leave
// its real size in `attributes` for the common tail.
void TForm::CreateHandle() {
    if (FHandle) return;
    Display* dpy = platform::x11::Connection();
    if (!dpy) throw EOutOfResources("Error creating window: no display");
    FormWindow fw;
    fw.window = platform::x11::ForeignWindowOf(this);
    fw.foreign = fw.window != 0;
    XWindowAttributes attributes{};
    if (fw.foreign) {
        // The number may name a window that has gone or never was; the trap turns the server's
        // error into the exception below. It stays in force to the end of this branch, as the
        // window's owner can destroy it at any moment.
        platform::x11::ErrorTrap trap;
        const Status ok = XGetWindowAttributes(dpy, fw.window, &attributes);
        if (trap.Sync() || !ok)
            throw Exception("there is no window " + platform::x11::WindowText(fw.window) + " on display \"" +
                            platform::x11::DisplayName() + "\"");
        // Checked before any events are selected. XSelectInput replaces this client's whole mask
        // on the window, which is why your_event_mask is carried along.
        const platform::x11::PixelLayout layout = LayoutOrThrow(dpy, fw.window, attributes);
        // Size changes, destruction and exposure; input stays with the window's owner.
        XSelectInput(dpy, fw.window,
                     attributes.your_event_mask | StructureNotifyMask | ExposureMask | VisibilityChangeMask);
        // Unviewable (a holder unmapped) is the holders' to say.
        fw.mapped = attributes.map_state != IsUnmapped;
        fw.holders.Watch(dpy, fw.window);
        fw.image = std::make_unique<platform::x11::WindowImage>(fw.window, attributes.visual, attributes.depth, layout);
    } else {
        const int screen = DefaultScreen(dpy);
        const Window root = RootWindow(dpy, screen);
        // The root supplies the screen's default visual and depth; its size is replaced further
        // down.
        XGetWindowAttributes(dpy, root, &attributes);
        XSetWindowAttributes set{};
        // The border pixel must be given even at border width 0: with a depth unlike the root's,
        // the inherited border would make XCreateWindow fail with BadMatch.
        unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
        // A window of our own may take any visual: a 24-bit TrueColor one,
        // with a colormap of its own, when the screen's default is not TrueColor.
        XVisualInfo trueColor{};
        // On a PseudoColor screen of depth 8, for example, this switches to depth 24. If nothing
        // matches, the default visual stays and LayoutOrThrow refuses it.
        if (attributes.visual->c_class != TrueColor && XMatchVisualInfo(dpy, screen, 24, TrueColor, &trueColor)) {
            attributes.visual = trueColor.visual;
            attributes.depth = trueColor.depth;
            set.colormap = XCreateColormap(dpy, root, trueColor.visual, AllocNone);
            mask |= CWColormap;
            fw.colormap = set.colormap;
        }
        const platform::x11::PixelLayout layout = LayoutOrThrow(dpy, root, attributes);
        // Black; pixel 0 is black in a TrueColor visual of our own.
        set.background_pixel = fw.colormap ? 0 : BlackPixel(dpy, screen);
        set.border_pixel = set.background_pixel;
        set.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask | VisibilityChangeMask;
        // X rejects a window of zero width or height.
        const int width = FClientWidth > 0 ? FClientWidth : 1;
        const int height = FClientHeight > 0 ? FClientHeight : 1;
        fw.window = XCreateWindow(dpy, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                  attributes.depth, InputOutput, attributes.visual, mask, &set);
        XClassHint hint{const_cast<char*>("corvane"), const_cast<char*>("Corvane")};
        XSetClassHint(dpy, fw.window, &hint);
        // Without this protocol a window manager usually closes a window by cutting off the
        // client's connection; with it, Dispatch gets a message and calls Close.
        Atom deleteWindow = InternAtom("WM_DELETE_WINDOW");
        XSetWMProtocols(dpy, fw.window, &deleteWindow, 1);
        attributes.width = width;
        attributes.height = height;
        fw.image = std::make_unique<platform::x11::WindowImage>(fw.window, attributes.visual, attributes.depth, layout);
    }
    platform::x11::WatchWindow(fw.window);
    FHandle = platform::x11::ToHandle(fw.window);
    // Copied out because `fw` is moved from on the next line. ApplyCaption must follow that line,
    // as it finds the window through the map.
    const bool foreign = fw.foreign;
    Windows()[this] = std::move(fw);
    if (!foreign) ApplyCaption();
    FClientWidth = attributes.width;
    FClientHeight = attributes.height;
    SetBounds(0, 0, FClientWidth, FClientHeight);
    AlignControls();
}

// The window is forgotten before it is destroyed, so that its going is not taken for the loss of a
// window being drawn into. A foreign window is left standing, and the colormap goes only after the
// window that uses it.
void TForm::DestroyHandle() {
    if (!FHandle) return;
    auto it = Windows().find(this);
    if (it != Windows().end()) {
        platform::x11::ForgetWindow(it->second.window);
        it->second.image.reset();
        if (!it->second.foreign) XDestroyWindow(platform::x11::Connection(), it->second.window);
        if (it->second.colormap) XFreeColormap(platform::x11::Connection(), it->second.colormap);
        Windows().erase(it);
    }
    FHandle = nullptr;
}

void TForm::ShowHandle(bool show) {
    auto it = Windows().find(this);
    if (it == Windows().end()) return;
    Display* dpy = platform::x11::Connection();
    // Mapping a foreign window is up to its owner.
    if (!it->second.foreign) {
        if (show) XMapRaised(dpy, it->second.window);
        else XUnmapWindow(dpy, it->second.window);
        XFlush(dpy);
    }
    // The first show sizes what the form holds, before any frame.
    if (show) ClientResized();
}

// A foreign window keeps its size, so only the contents are laid out again. For an own window this
// is just a request: if the server reports a size other than the fields hold, such as 1 for a
// stored 0, Dispatch passes it to Resized.
void TForm::ApplyClientSize() {
    auto it = Windows().find(this);
    if (it == Windows().end() || it->second.foreign) {
        ClientResized();
        return;
    }
    XResizeWindow(platform::x11::Connection(), it->second.window,
                  static_cast<unsigned>(FClientWidth > 0 ? FClientWidth : 1),
                  static_cast<unsigned>(FClientHeight > 0 ? FClientHeight : 1));
}

void TForm::ApplyCaption() {
    auto it = Windows().find(this);
    if (it == Windows().end() || it->second.foreign) return;
    Display* dpy = platform::x11::Connection();
    // WM_NAME for every window manager, _NET_WM_NAME in UTF-8 for the newer ones.
    XStoreName(dpy, it->second.window, FCaption.c_str());
    XChangeProperty(dpy, it->second.window, InternAtom("_NET_WM_NAME"), InternAtom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(FCaption.data()), static_cast<int>(FCaption.size()));
}

// The window's background stays the pixel chosen in CreateHandle.
void TForm::ApplyColor() {}

void TForm::GetClientSize(int& width, int& height) const {
    width = FClientWidth;
    height = FClientHeight;
}

// The control is not recorded: any invalidation repaints the form's images as a whole, at the next
// PaintInvalidatedForms.
void TForm::InvalidateChild(TControl*) {
    auto it = Windows().find(this);
    if (it == Windows().end()) return;
    it->second.dirty = true;
    it->second.everInvalidated = true;
}

void TForm::WndProc(TMessage& message) { message.Result = 0; }

// Nothing here reports the changes of what can be seen as a watch would:
// the pause asks CanBeSeen at its slowed ticks.
std::unique_ptr<platform::SeenWatch> platform::WatchSeen(const TForm*, std::function<void()>) { return nullptr; }

// A form without a window counts as seen. Otherwise all three conditions must hold: minimizing
// usually unmaps the window or its frame, and either makes this false.
bool platform::backend::FormSeen(const TForm* form) {
    auto it = Windows().find(const_cast<TForm*>(form));
    if (it == Windows().end()) return true;
    const FormWindow& fw = it->second;
    return fw.mapped && fw.holders.AllMapped() && !fw.covered;
}

namespace platform::x11 {

// Ends at the first form that takes the event; one that no form takes is dropped. The form's own
// events go to `holders` as well, since a reparenting changes which windows hold it.
void DispatchEvent(XEvent& event) {
    const Window target = event.xany.window;
    for (auto& [form, fw] : Windows()) {
        const bool own = fw.window == target;
        if (own) FormWindows::Dispatch(form, fw, event);
        // Its reparenting, or news of a window that holds it.
        if (fw.holders.Take(platform::x11::Connection(), fw.window, event) || own) return;
    }
}

// To be called only when the server has finished with the last put, as OneRound ensures through
// PixelsFree, because the bitmaps may be in memory the server reads directly.
void PaintInvalidatedForms() {
    for (auto& [form, fw] : Windows()) {
        // A hidden form keeps its dirty flag and is painted once it is visible.
        if (!fw.dirty || !form->Visible()) continue;
        // Cleared before the puts, so an invalidation arriving during them is kept for the next
        // round.
        fw.dirty = false;
        // Only images placed directly on the form are drawn, in control order, so a later one
        // covers an earlier one where they overlap.
        for (int i = 0; i < form->ControlCount(); ++i) {
            auto* image = dynamic_cast<TImage*>(form->Control(i));
            if (image)
                fw.image->Put(image->Picture()->Bitmap(), image->Left(), image->Top(), image->Width(), image->Height());
        }
    }
}

// Must use the same test as PaintInvalidatedForms: HandleMessage shortens its sleep on this
// answer, and a hidden dirty form would wake it for nothing.
bool FormsInvalidated() {
    for (auto& [form, fw] : Windows())
        if (fw.dirty && form->Visible()) return true;
    return false;
}

}  // namespace platform::x11
