// The idle watch's saver, shown at each idle time and taken down by the
// saver's ending input. Sees no Wayland: portable headers only.
#include "IdleSaver.h"

#include "platform/Application.h"
#include "platform/IdleWatch.h"

IdleSaver::IdleSaver(const WaylandOptions& options) : FSaverOptions(options), FSeconds(options.idleSeconds) {
    FSaverOptions.mode = WaylandOptions::Saver;
}

String IdleSaver::Start() {
    return platform::WatchIdle(FSeconds, [this] { Show(); });
}

void IdleSaver::Show() {
    // Still shown (one small motion did not end it): the next idle time changes nothing.
    if (FSaver) return;
    // A fresh saver each time, from the pattern's first frame.
    FSaver = std::make_unique<CorvaneOutputs>(FSaverOptions, [this] { Hide(); });
    try {
        FSaver->Start();
    } catch (...) {
        // Said in one line; the watch goes on and tries again at the next idle time.
        FSaver.reset();
        Application->HandleException(nullptr);
    }
}

void IdleSaver::Hide() { FSaver.reset(); }
