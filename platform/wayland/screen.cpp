// Monitors on Wayland: the outputs the compositor describes, in physical
// pixels, side by side in the order they came (Wayland tells clients no
// layout). Wayland backend only.
#include "../common/backend.h"
#include "hub.h"

std::vector<TMonitor> platform::backend::Monitors() {
    std::vector<TMonitor> monitors;
    int left = 0;
    for (const auto& info : platform::wayland::Outputs()) {
        const platform::wayland::OutputRecord* o = platform::wayland::FindOutput(info.id);
        if (!o) continue;
        monitors.push_back(TMonitor{left, 0, o->modeWidth, o->modeHeight, monitors.empty()});
        left += o->modeWidth;
    }
    return monitors;
}
