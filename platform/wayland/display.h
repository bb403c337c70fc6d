// The compositor connection as the backend's files see it: opening it, the
// outputs as they come and go, how each form's surface is placed, whether a
// surface wants a frame now, the input that ends a saver and the exit code.
// Wayland backend only; the program reaches these through the portable
// headers (connection.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Forms.h"
#include "platform/OutputSurfaces.h"
#include "platform/SysUtils.h"

namespace platform::wayland {

using platform::InputKind;
using platform::OutputInfo;
using platform::SurfacePlan;
using platform::SurfaceRole;

// Connects to the compositor named by WAYLAND_DISPLAY, learns its globals and
// outputs, and installs the handlers of SIGTERM, SIGINT and SIGHUP (which end
// the process at once, with code 0, until the loop runs). Raises
// Exception with a one-line reason when WAYLAND_DISPLAY is not set, the
// connection fails or the compositor lacks shared memory.
void OpenDisplay();

std::vector<OutputInfo> Outputs();
void OnOutputChanges(std::function<void(const OutputInfo&)> added, std::function<void(std::uint32_t id)> removed);
void PlanSurface(TForm* form, const SurfacePlan& plan);
bool WantsFrame(TForm* form);
void OnSaverInput(std::function<void(InputKind)> handler);

// 0, or 1 after a protocol error (reported in one line on standard error).
int ExitCode();

}  // namespace platform::wayland
