// The Wayland backend's hub, which every one of its files includes: the
// compositor's globals, the outputs with their scale and name, and the calls
// between the backend's files (input to forms, outputs to surfaces, the end
// of the loop). Wayland backend only.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "display.h"
// The layer shell's description names an argument "namespace", a C++ keyword.
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

struct Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    wl_seat* seat = nullptr;
    // Both or neither used: a surface at a fractional scale draws its
    // physical pixels and is shown at its logical size through a viewport.
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
};
Globals& Wl();

struct OutputRecord {
    std::uint32_t id = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    String name;
    int scale = 1;
    int modeWidth = 0;  // physical pixels, before the transform
    int modeHeight = 0;
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    bool described = false;  // wl_output.done seen
    bool announced = false;
};
OutputRecord* FindOutput(std::uint32_t id);
OutputRecord* FindOutput(const wl_output* output);
// The first complete output (for a fullscreen window's size before its configure).
OutputRecord* FirstOutput();
// The logical size of a whole output (its mode turned by its transform, over
// its scale); false while its mode is not known.
bool OutputLogicalSize(const OutputRecord* output, int& width, int& height);

// display.cpp: the loop's end. The connection broke (the compositor is gone:
// end quietly) or a protocol error came (one line, exit code 1).
void ConnectionFailed();
bool MustEnd();

// input.cpp: the seat's keyboard and pointer. Saver input is queued while
// events are dispatched and handed to the program by DeliverSaverInput.
void BindSeat(wl_seat* seat);
void ForgetSurfaceFocus(const wl_surface* surface);
// The keyboard's leave from this saver's surface in this dispatch is no input
// (its surface is made again and takes the keyboard again).
void ForgetKeyboardLeave(const wl_surface* surface);
void SaverInput(InputKind kind);
void DeliverSaverInput();

// idle_watch.cpp: the idle time's firing, handed over after dispatch.
void DeliverIdle();

// forms.cpp: surfaces.
TForm* FormOfSurface(const wl_surface* surface);
bool SurfaceTakesInput(const wl_surface* surface);  // a saver's surface
void KeyDown(const wl_surface* surface, std::uint16_t key, TShiftState shift);
void OutputChanged(OutputRecord* output);
void OutputGone(const wl_output* output);
// After dispatch: layer surfaces the compositor closed, made again on their outputs.
void RemakeClosedSurfaces();
bool AnySurfaceWantsFrame();
void PaintInvalidatedForms();

}  // namespace platform::wayland
