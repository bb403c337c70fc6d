// The portable calls behind which corvane-wayland reaches the compositor: the
// connection opened by Application->Initialize, the exit code, and the forms
// placed per output. Wayland backend only.
#include <utility>

#include "../common/backend.h"
#include "display.h"
#include "platform/OutputSurfaces.h"

namespace platform::backend {

void ConnectDisplay() { platform::wayland::OpenDisplay(); }
int ExitCode() { return platform::wayland::ExitCode(); }
// The compositor's idle daemon starts and ends the saver: there is no flag to set.
void SetScreenSaverRunning(bool) {}

}  // namespace platform::backend

namespace platform {

std::vector<OutputInfo> Outputs() { return platform::wayland::Outputs(); }

void OnOutputChanges(std::function<void(const OutputInfo&)> added, std::function<void(std::uint32_t id)> removed) {
    platform::wayland::OnOutputChanges(std::move(added), std::move(removed));
}

void PlanSurface(TForm* form, const SurfacePlan& plan) { platform::wayland::PlanSurface(form, plan); }

bool WantsFrame(TForm* form) { return platform::wayland::WantsFrame(form); }

void OnSaverInput(std::function<void(InputKind)> handler) { platform::wayland::OnSaverInput(std::move(handler)); }

}  // namespace platform
