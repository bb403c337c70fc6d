// The idle watch: no surface while the user works; the saver on every output
// each time the compositor reports the idle time, taken down again by the
// input that ends a saver. Sees no Wayland: the idle time and the surfaces
// through the portable headers.
#pragma once

#include <memory>

#include "CorvaneWL.h"
#include "WaylandOptions.h"

class IdleSaver {
public:
    explicit IdleSaver(const WaylandOptions& options);

    // Starts watching. Raises Exception, with a one-line reason, when the
    // compositor tells no idle time; returns what tells it.
    String Start();

private:
    void Show();
    void Hide();

    WaylandOptions FSaverOptions;
    unsigned FSeconds;
    std::unique_ptr<CorvaneOutputs> FSaver;
};
