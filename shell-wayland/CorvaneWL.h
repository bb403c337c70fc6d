// corvane-wayland's forms and the one animation they share: a form per
// output (saver, background) or one window, each with an image at its own
// size, and the engine that renders each 40 ms tick into every form the
// compositor has asked a frame of. Sees no Wayland: outputs and surfaces
// through the portable headers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "SaverEndRule.h"
#include "TCorvane.h"
#include "WaylandOptions.h"
#include "platform/Forms.h"
#include "platform/OutputSurfaces.h"
#include "platform/Timer.h"

class TFormW : public TForm {
public:
    // Raises Exception, with a one-line message, when the compositor cannot
    // show such a surface (no layer shell for the saver and background).
    TFormW(TComponent* owner, const platform::SurfacePlan& plan);
    // The program's own window, as the options ask (for Application->CreateForm).
    explicit TFormW(TComponent* owner);

    TImage* Image1;

    void FormResize(TObject* sender);
    void FormKeyDown(TObject* sender, std::uint16_t& key, TShiftState shift);
};

// The options the program was started with; set before any form is created.
extern WaylandOptions Options;

// The program's surfaces for its options and the animation they share.
class CorvaneOutputs {
public:
    // Creates the engine and the timer; the forms follow the outputs (or the
    // one window is made) when Start is called. When input ends the saver,
    // `ended` is called (it may destroy this object); without it the program ends.
    explicit CorvaneOutputs(const WaylandOptions& options, std::function<void()> ended = nullptr);
    ~CorvaneOutputs();
    CorvaneOutputs(const CorvaneOutputs&) = delete;
    CorvaneOutputs& operator=(const CorvaneOutputs&) = delete;

    void Start();

private:
    void OutputAdded(const platform::OutputInfo& output);
    void OutputRemoved(std::uint32_t id);
    void Tick();

    WaylandOptions FOptions;
    TImage FEngineImage{nullptr};  // the engine's own image stays empty: frames go to the forms
    std::unique_ptr<TCorvane> FEngine;
    TTimer* FTimer = nullptr;
    TFormW* FWindow = nullptr;
    std::map<std::uint32_t, TFormW*> FOutputForms;
    SaverEndRule FEndRule;
    std::function<void()> FEnded;
};
