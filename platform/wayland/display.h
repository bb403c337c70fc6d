// The Linux Wayland program's view of its compositor connection: opening it,
// the outputs as they come and go, how each form's surface is placed, whether
// a surface wants a frame now, the input that ends a saver and the exit code.
// No Wayland header here: only platform/wayland/ sees libwayland.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace platform::wayland {

// Connects to the compositor named by WAYLAND_DISPLAY, learns its globals and
// outputs, and installs the handlers of SIGTERM, SIGINT and SIGHUP. Raises
// Exception with a one-line reason when WAYLAND_DISPLAY is not set, the
// connection fails or the compositor lacks shared memory.
void OpenDisplay();

// An output whose description is complete: its registry name and its
// connector name (e.g. "HEADLESS-1"; empty when the compositor gives none).
struct OutputInfo {
    std::uint32_t id = 0;
    String name;
};
std::vector<OutputInfo> Outputs();
// Called on the loop's thread when an output is complete for the first time
// and when it is gone.
void OnOutputChanges(std::function<void(const OutputInfo&)> added, std::function<void(std::uint32_t id)> removed);

// How a form's surface is shown. Set before the form's handle is made.
enum class SurfaceRole {
    Window,      // an xdg toplevel titled with the form's caption
    Saver,       // an overlay layer surface over one whole output, all keys its own
    Background,  // a background layer surface over one whole output, no input
};
struct SurfacePlan {
    SurfaceRole role = SurfaceRole::Window;
    std::uint32_t output = 0;  // the output of a layer surface
    bool fullscreen = false;   // a window asks to be fullscreen
};
void PlanSurface(TForm* form, const SurfacePlan& plan);

// True when the compositor has asked for the form's next frame, its size is
// known and a buffer is free to render into. The loop's timers tick only
// while some surface wants a frame.
bool WantsFrame(TForm* form);

// Input on a saver surface: a key or button pressed, or the pointer moved.
enum class InputKind { Key, Button, Motion };
void OnSaverInput(std::function<void(InputKind)> handler);

// 0, or 1 after a protocol error (reported in one line on standard error).
int ExitCode();

}  // namespace platform::wayland
