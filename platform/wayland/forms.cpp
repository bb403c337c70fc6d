// Form windows on Wayland: each form is one wl_surface, an xdg toplevel or a
// layer surface over one output (a saver without a layer shell: a toplevel
// fullscreen on its output; a layer surface the compositor closes while its
// output stays is made anew there). Configures become the form's size in
// physical pixels (logical size times the surface's scale, fractional where
// the compositor tells one), keys reach the form, and an invalidated image is
// attached and committed with a frame callback, so the next frame waits until
// the compositor asks for it.
// Wayland backend only.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <vector>

#include "../common/backend.h"
#include "buffer_layout.h"
#include "hub.h"
#include "pixel_store.h"
#include "remake_budget.h"
#include "state.h"
#include "surface_scale.h"
#include "window_frame.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/SeenWatch.h"

namespace platform::wayland {

// A form's surface and its role objects, from the form's CreateHandle to its
// DestroyHandle (DestroySurface); a layer surface the compositor closed is
// let go at once and made again after the round's events (RemakeClosedSurfaces).
struct FormSurface {
    TForm* form = nullptr;
    SurfacePlan plan;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    ClientFrame* clientFrame = nullptr;  // a decorated window's: libdecor owns its toplevel
    zwlr_layer_surface_v1* layer = nullptr;
    wl_callback* frame = nullptr;  // the compositor has not asked for the next frame yet
    bool configured = false;
    bool closed = false;  // the compositor will not show this surface again
    bool remake = false;  // closed, and to be made again unless its output goes meanwhile
    RemakeBudget remakes;  // how often it was made again lately
    bool dirty = false;
    int logicalWidth = 0;
    int logicalHeight = 0;
    int designedWidth = 0;  // a window's own size, until the compositor gives one
    int designedHeight = 0;
    int pendingWidth = 0;  // a toplevel's size from its last configure
    int pendingHeight = 0;
    int scale120 = kScaleUnit;
    SurfaceScale scaling;
    std::vector<wl_output*> entered;
};

}  // namespace platform::wayland

namespace {

using platform::wayland::FormSurface;
using platform::wayland::OutputRecord;
using platform::wayland::RemakeBudget;
using platform::wayland::SurfacePlan;
using platform::wayland::SurfaceRole;
using platform::wayland::Wl;

std::map<const TForm*, SurfacePlan>& Plans() { return platform::wayland::Backend().surfaces.plans; }
std::map<TForm*, FormSurface*>& Surfaces() { return platform::wayland::Backend().surfaces.forms; }

FormSurface* SurfaceOf(const wl_surface* surface) {
    // A surface we destroyed comes in events as null; a form waiting for a new one has none.
    if (!surface) return nullptr;
    for (auto& [form, s] : Surfaces())
        if (s->surface == surface) return s;
    return nullptr;
}

TImage* ImageOf(TForm* form) {
    for (int i = 0; i < form->ControlCount(); ++i)
        if (auto* image = dynamic_cast<TImage*>(form->Control(i))) return image;
    return nullptr;
}

// In 120ths: the compositor's preferred scale for the surface, else the
// integer scale of its output (of the outputs a window is on, the largest).
int ScaleOf(const FormSurface* s) {
    if (s->plan.role != SurfaceRole::Window) {
        const OutputRecord* o = platform::wayland::FindOutput(s->plan.output);
        return s->scaling.Scale120(o ? o->scale : 1);
    }
    int scale = 1;
    for (wl_output* output : s->entered)
        if (const OutputRecord* o = platform::wayland::FindOutput(output)) scale = std::max(scale, o->scale);
    return s->scaling.Scale120(scale);
}

// The output a fullscreen window will fill, before the compositor says how
// large: a saver's own; for a window the one it is on, or, before it is on
// any (it has not been shown yet), the first.
const OutputRecord* GuessedOutput(const FormSurface* s) {
    if (s->plan.role != SurfaceRole::Window) return platform::wayland::FindOutput(s->plan.output);
    for (wl_output* output : s->entered)
        if (const OutputRecord* o = platform::wayland::FindOutput(output)) return o;
    return platform::wayland::FirstOutput();
}

}  // namespace

struct FormWindows {
    // The surface's size or scale changed: the form follows in physical pixels.
    static void Apply(FormSurface* s) {
        s->scale120 = ScaleOf(s);
        int width = 0, height = 0;
        if (!platform::wayland::PhysicalSize(s->logicalWidth, s->logicalHeight, s->scale120, width, height)) return;
        TForm* form = s->form;
        if (width == form->FClientWidth && height == form->FClientHeight) return;
        s->dirty = false;  // a frame of the old size is not shown
        form->FClientWidth = width;
        form->FClientHeight = height;
        // Called from the compositor's events: nothing may leave through libwayland.
        try {
            form->SetBounds(form->Left(), form->Top(), width, height);
            form->ClientResized();
        } catch (...) {
            Application->HandleException(form);
        }
    }

    static void Closed(FormSurface* s) {
        s->closed = true;
        s->form->Close();
    }

    static void Designed(FormSurface* s) {
        s->designedWidth = s->form->FClientWidth > 0 ? s->form->FClientWidth : 1;
        s->designedHeight = s->form->FClientHeight > 0 ? s->form->FClientHeight : 1;
    }
};

namespace {

void FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* s = static_cast<FormSurface*>(data);
    wl_callback_destroy(callback);
    if (s->frame == callback) s->frame = nullptr;
}
const wl_callback_listener kFrameListener = {FrameDone};

// The compositor names each object the program has for the output, libdecor's
// too: only the backend's are kept, since only their removal is heard here (a
// library's, once destroyed, would stay, and its address could come again).
void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* s = static_cast<FormSurface*>(data);
    if (!platform::wayland::FindOutput(output)) return;
    s->entered.push_back(output);
    if (s->configured) FormWindows::Apply(s);
}
void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
    auto* s = static_cast<FormSurface*>(data);
    s->entered.erase(std::remove(s->entered.begin(), s->entered.end(), output), s->entered.end());
    if (s->configured) FormWindows::Apply(s);
}
const wl_surface_listener kSurfaceListener = {SurfaceEnter, SurfaceLeave};

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    auto* s = static_cast<FormSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    int w = static_cast<int>(width), h = static_cast<int>(height);
    if (w <= 0 || h <= 0) platform::wayland::OutputLogicalSize(platform::wayland::FindOutput(s->plan.output), w, h);
    s->logicalWidth = w;
    s->logicalHeight = h;
    s->configured = w > 0 && h > 0;
    FormWindows::Apply(s);
}
void ReleaseSurface(FormSurface* s);

// Whether a closed layer surface is made again; when not, one line says so.
bool MayRemake(FormSurface* s) {
    if (s->remakes.Allow(RemakeBudget::Clock::now())) return true;
    const OutputRecord* o = platform::wayland::FindOutput(s->plan.output);
    std::fprintf(stderr,
                 "corvane-wayland: the compositor keeps closing the surface on output %s (%d times within %d s): "
                 "no new one is made there\n",
                 o ? o->name.c_str() : "?", RemakeBudget::kRemakes + 1,
                 static_cast<int>(RemakeBudget::kWindow.count()));
    return false;
}

// The compositor will not show the layer surface again: it goes, role and
// wl_surface, as the protocol asks. Where its output stays (a compositor that
// drops layer surfaces on a mode change, or by a policy of its own) a new one
// is made after this round's events; where the output goes (sway closes the
// layer surfaces of an output that goes, before or after the output's
// removal) the removal takes the form. A saver's new surface takes the
// keyboard again: the keyboard leaving the old one just before is no input.
void LayerClosed(void* data, zwlr_layer_surface_v1*) {
    auto* s = static_cast<FormSurface*>(data);
    s->closed = true;
    s->remake = MayRemake(s);
    if (s->remake) platform::wayland::ForgetKeyboardLeave(s->surface);
    ReleaseSurface(s);
}
const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* s = static_cast<FormSurface*>(data);
    s->pendingWidth = width;
    s->pendingHeight = height;
}
void ToplevelClose(void* data, xdg_toplevel*) { FormWindows::Closed(static_cast<FormSurface*>(data)); }
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

// A window's configure of logical size w x h (0: ours to choose); w and h
// become the size it takes.
void ConfigureWindow(FormSurface* s, int& w, int& h) {
    if (w <= 0 || h <= 0) {
        // The compositor leaves the size to us (sway's first configure does so
        // even for a fullscreen window): the output's, or the window's own.
        w = s->logicalWidth > 0 ? s->logicalWidth : s->designedWidth;
        h = s->logicalHeight > 0 ? s->logicalHeight : s->designedHeight;
        const bool fullscreen = s->plan.fullscreen || s->plan.role != SurfaceRole::Window;
        if (fullscreen && !s->configured) platform::wayland::OutputLogicalSize(GuessedOutput(s), w, h);
    }
    s->logicalWidth = w;
    s->logicalHeight = h;
    s->configured = true;
    FormWindows::Apply(s);
}

void XdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* s = static_cast<FormSurface*>(data);
    xdg_surface_ack_configure(surface, serial);
    int w = s->pendingWidth, h = s->pendingHeight;
    ConfigureWindow(s, w, h);
}
const xdg_surface_listener kXdgSurfaceListener = {XdgSurfaceConfigure};

void MakeLayerSurface(FormSurface* s) {
    if (!Wl().layerShell)
        throw Exception("the compositor offers no layer shell (zwlr_layer_shell_v1): the background mode needs it");
    const OutputRecord* o = platform::wayland::FindOutput(s->plan.output);
    if (!o) throw Exception("the output is gone");
    const bool saver = s->plan.role == SurfaceRole::Saver;
    s->layer = zwlr_layer_shell_v1_get_layer_surface(
        Wl().layerShell, s->surface, o->output,
        saver ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "corvane");
    zwlr_layer_surface_v1_set_anchor(s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
    // The whole output, panels or not.
    zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
    if (saver) {
        zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    } else {
        // A background takes no input at all: an empty input region.
        wl_region* none = wl_compositor_create_region(Wl().compositor);
        wl_surface_set_input_region(s->surface, none);
        wl_region_destroy(none);
    }
    zwlr_layer_surface_v1_add_listener(s->layer, &kLayerListener, s);
}

void MakeToplevel(FormSurface* s, const String& title) {
    if (!Wl().wmBase) throw Exception("the compositor offers no xdg-shell (xdg_wm_base) for a window");
    if (s->plan.role == SurfaceRole::Window && !s->plan.fullscreen) {
        s->clientFrame = platform::wayland::DecorateWindow(
            s->surface, title, {[s](int& w, int& h) { ConfigureWindow(s, w, h); }, [s] { FormWindows::Closed(s); }});
        return;
    }
    s->xdgSurface = xdg_wm_base_get_xdg_surface(Wl().wmBase, s->surface);
    xdg_surface_add_listener(s->xdgSurface, &kXdgSurfaceListener, s);
    s->toplevel = xdg_surface_get_toplevel(s->xdgSurface);
    xdg_toplevel_add_listener(s->toplevel, &kToplevelListener, s);
    xdg_toplevel_set_title(s->toplevel, title.c_str());
    xdg_toplevel_set_app_id(s->toplevel, "corvane");
    if (s->plan.role != SurfaceRole::Window) {
        // A saver where there is no layer shell (GNOME): fullscreen on its
        // output, where the compositor gives it the keyboard as to any new window.
        const OutputRecord* o = platform::wayland::FindOutput(s->plan.output);
        if (!o) throw Exception("the output is gone");
        xdg_toplevel_set_fullscreen(s->toplevel, o->output);
        return;
    }
    // A window asked fullscreen: nothing around it.
    xdg_toplevel_set_fullscreen(s->toplevel, nullptr);
}

// The form's wl_surface with its role (a layer surface on its output, or a
// toplevel), committed without a buffer: the configure that answers gives
// the size. Raises Exception when the role cannot be had (the caller lets go).
void MakeSurface(FormSurface* s, const String& title) {
    s->surface = wl_compositor_create_surface(Wl().compositor);
    wl_surface_add_listener(s->surface, &kSurfaceListener, s);
    s->scaling.Watch(s->surface, [s] {
        if (s->configured) FormWindows::Apply(s);
    });
    const bool toplevel =
        s->plan.role == SurfaceRole::Window || (s->plan.role == SurfaceRole::Saver && !Wl().layerShell);
    if (toplevel) MakeToplevel(s, title);
    else MakeLayerSurface(s);
    wl_surface_commit(s->surface);
}

// Lets go of the surface and all that belongs to it: its role objects, the
// frame it waits for, its scale's objects, the seat's focus on it. The form
// keeps its size; its buffers come back with the compositor's release.
void ReleaseSurface(FormSurface* s) {
    platform::wayland::ForgetSurfaceFocus(s->surface);
    if (s->frame) wl_callback_destroy(s->frame);
    s->scaling.Forget();
    if (s->layer) zwlr_layer_surface_v1_destroy(s->layer);
    if (s->clientFrame) platform::wayland::DestroyClientFrame(s->clientFrame);
    if (s->toplevel) xdg_toplevel_destroy(s->toplevel);
    if (s->xdgSurface) xdg_surface_destroy(s->xdgSurface);
    if (s->surface) wl_surface_destroy(s->surface);
    s->frame = nullptr;
    s->layer = nullptr;
    s->clientFrame = nullptr;
    s->toplevel = nullptr;
    s->xdgSurface = nullptr;
    s->surface = nullptr;
    s->configured = false;
    s->entered.clear();
}

void DestroySurface(FormSurface* s) {
    ReleaseSurface(s);
    delete s;
}

bool Wants(FormSurface* s) {
    if (!s->configured || s->closed || s->frame) return false;
    TImage* image = ImageOf(s->form);
    if (!image) return false;
    TBitmap* bitmap = image->Picture()->Bitmap();
    if (bitmap->Width() != s->form->ClientWidth() || bitmap->Height() != s->form->ClientHeight()) return false;
    return platform::wayland::FreeSlotReady(bitmap->NativeStore());
}

}  // namespace

void TForm::CreateHandle() {
    if (FHandle) return;
    if (!Wl().compositor) throw EOutOfResources("Error creating window: no Wayland display");
    auto* s = new FormSurface;
    s->form = this;
    const auto plan = Plans().find(this);
    if (plan != Plans().end()) s->plan = plan->second;
    FormWindows::Designed(s);
    try {
        MakeSurface(s, FCaption);
    } catch (...) {
        DestroySurface(s);
        throw;
    }
    Surfaces()[this] = s;
    FHandle = reinterpret_cast<TWindowHandle>(s);
}

void TForm::DestroyHandle() {
    if (!FHandle) return;
    auto it = Surfaces().find(this);
    if (it != Surfaces().end()) {
        DestroySurface(it->second);
        Surfaces().erase(it);
    }
    Plans().erase(this);
    FHandle = nullptr;
}

void TForm::ShowHandle(bool show) {
    // A surface is shown by its first buffer, after its configure.
    if (show) ClientResized();
}

void TForm::ApplyClientSize() {
    auto it = Surfaces().find(this);
    if (it != Surfaces().end() && !it->second->configured) FormWindows::Designed(it->second);
}

void TForm::ApplyCaption() {
    auto it = Surfaces().find(this);
    if (it == Surfaces().end()) return;
    if (it->second->toplevel) xdg_toplevel_set_title(it->second->toplevel, FCaption.c_str());
    if (it->second->clientFrame) platform::wayland::SetClientFrameTitle(it->second->clientFrame, FCaption);
}

void TForm::ApplyColor() {}

void TForm::GetClientSize(int& width, int& height) const {
    width = FClientWidth;
    height = FClientHeight;
}

void TForm::InvalidateChild(TControl*) {
    auto it = Surfaces().find(this);
    if (it != Surfaces().end()) it->second->dirty = true;
}

void TForm::WndProc(TMessage& message) { message.Result = 0; }

// A Wayland client is never told whether its surface can be seen: the
// compositor withholds the frame callbacks of one it does not show instead.
bool platform::backend::FormSeen(const TForm*) { return true; }
std::unique_ptr<platform::SeenWatch> platform::WatchSeen(const TForm*, std::function<void()>) { return nullptr; }

namespace platform::wayland {

void PlanSurface(TForm* form, const SurfacePlan& plan) { Plans()[form] = plan; }

bool WantsFrame(TForm* form) {
    auto it = Surfaces().find(form);
    return it != Surfaces().end() && Wants(it->second);
}

bool AnySurfaceWantsFrame() {
    return std::any_of(Surfaces().begin(), Surfaces().end(), [](const auto& entry) { return Wants(entry.second); });
}

TForm* FormOfSurface(const wl_surface* surface) {
    FormSurface* s = SurfaceOf(surface);
    return s ? s->form : nullptr;
}

bool SurfaceTakesInput(const wl_surface* surface) {
    FormSurface* s = SurfaceOf(surface);
    return s && s->plan.role == SurfaceRole::Saver;
}

void KeyDown(const wl_surface* surface, std::uint16_t key, TShiftState shift) {
    TForm* form = FormOfSurface(surface);
    if (form && form->OnKeyDown) form->OnKeyDown(form, key, shift);
}

void OutputGone(const wl_output* output) {
    for (auto& [form, s] : Surfaces()) {
        const auto it = std::find(s->entered.begin(), s->entered.end(), output);
        if (it == s->entered.end()) continue;
        s->entered.erase(it);
        if (s->configured) FormWindows::Apply(s);
    }
}

void OutputChanged(OutputRecord* output) {
    for (auto& [form, s] : Surfaces()) {
        const bool onIt = s->plan.role != SurfaceRole::Window
                              ? s->plan.output == output->id
                              : std::find(s->entered.begin(), s->entered.end(), output->output) != s->entered.end();
        if (onIt && s->configured) FormWindows::Apply(s);
    }
}

void RemakeClosedSurfaces() {
    for (auto& [form, s] : Surfaces()) {
        if (!s->remake) continue;
        s->remake = false;
        // An output gone in the same round has taken its form already.
        const OutputRecord* o = FindOutput(s->plan.output);
        if (!o || !o->announced) continue;
        try {
            MakeSurface(s, form->Caption());
            s->closed = false;
        } catch (...) {
            ReleaseSurface(s);
            Application->HandleException(form);
        }
    }
}

void PaintInvalidatedForms() {
    for (auto& [form, s] : Surfaces()) {
        if (!s->dirty || !s->configured || s->closed) continue;
        s->dirty = false;
        TImage* image = ImageOf(form);
        if (!image) continue;
        TBitmap* bitmap = image->Picture()->Bitmap();
        // Only a whole frame of the surface's size, in whole logical pixels.
        if (bitmap->Width() != form->ClientWidth() || bitmap->Height() != form->ClientHeight()) continue;
        if (!s->scaling.Fits(bitmap->Width(), bitmap->Height(), s->scale120)) continue;
        wl_buffer* buffer = TakeCurrentBuffer(bitmap->NativeStore());
        if (!buffer) continue;
        s->scaling.Place(s->scale120, s->logicalWidth, s->logicalHeight);
        wl_surface_attach(s->surface, buffer, 0, 0);
        wl_surface_damage_buffer(s->surface, 0, 0, INT32_MAX, INT32_MAX);
        s->frame = wl_surface_frame(s->surface);
        wl_callback_add_listener(s->frame, &kFrameListener, s);
        wl_surface_commit(s->surface);
    }
}

}  // namespace platform::wayland
