// Forms that each cover one output, on window systems where a client asks for
// a surface on an output rather than at a desktop position. Portable header;
// only the Wayland backend defines these.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Forms.h"
#include "SysUtils.h"

namespace platform {

// An output whose description is complete: its window system's id and its
// connector name (e.g. "HEADLESS-1"; empty when the system gives none).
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
    Window,      // a top-level window titled with the form's caption
    Saver,       // an overlay over one whole output, all keys its own
    Background,  // a background under every window of one whole output, no input
};
struct SurfacePlan {
    SurfaceRole role = SurfaceRole::Window;
    std::uint32_t output = 0;  // the output of a saver or background
    bool fullscreen = false;   // a window asks to be fullscreen
};
void PlanSurface(TForm* form, const SurfacePlan& plan);

// True when the window system has asked for the form's next frame, its size
// is known and a buffer is free to render into. The loop's timers tick only
// while some surface wants a frame.
bool WantsFrame(TForm* form);

// Input on a saver surface: a key or button pressed, or the pointer moved;
// or the keyboard taken from every saver surface (a window opened over it), so
// that keys would go, unseen, elsewhere. Handed over after the window system's
// events are dispatched: the handler may take the surfaces down.
enum class InputKind { Key, Button, Motion, FocusLost };
void OnSaverInput(std::function<void(InputKind)> handler);

}  // namespace platform
