// corvane-wayland's forms and their shared animation. Sees no Wayland:
// outputs and surfaces through the portable headers.
#include "CorvaneWL.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/Application.h"

using platform::SurfacePlan;
using platform::SurfaceRole;

WaylandOptions Options;

namespace {

SurfacePlan WindowPlan() {
    SurfacePlan plan;
    plan.role = SurfaceRole::Window;
    plan.fullscreen = Options.fullscreen;
    return plan;
}

}  // namespace

TFormW::TFormW(TComponent* owner) : TFormW(owner, WindowPlan()) {}

TFormW::TFormW(TComponent* owner, const SurfacePlan& plan) : TForm(owner, "TFormW") {
    // How the surface is shown, before anything makes it.
    platform::PlanSurface(this, plan);
    SetBorderStyle(bsSizeable);
    SetCaption(Application->Title());
    // A window of its own starts 16:10; a layer surface takes its output's size.
    if (plan.role == SurfaceRole::Window) {
        SetClientWidth(960);
        SetClientHeight(600);
    }
    SetColor(clBlack);
    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetAlign(alClient);
    OnResize = [this](TObject* s) { FormResize(s); };
    if (plan.role == SurfaceRole::Window)
        OnKeyDown = [this](TObject* s, std::uint16_t& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    Handle();
    FinishConstruction();
}

void TFormW::FormResize(TObject*) { FitBitmapToImage(Image1); }

void TFormW::FormKeyDown(TObject*, std::uint16_t& key, TShiftState) {
    if (key == 0x1B || key == 'Q') Close();
}

CorvaneOutputs::CorvaneOutputs(const WaylandOptions& options, std::function<void()> ended)
    : FOptions(options), FEnded(std::move(ended)) {
    // Linux keeps the choice on the command line: no Corvane.ini is read,
    // not even one lying beside the program.
    FEngine = std::make_unique<TCorvane>(&FEngineImage, false, TCorvane::SettingsSource::Caller);
    FEngine->SetRotation(options.rotation);
    FTimer = new TTimer(Application);
    FTimer->SetInterval(40);
    FTimer->SetOnTimer([this](TObject*) { Tick(); });
}

CorvaneOutputs::~CorvaneOutputs() {
    platform::OnOutputChanges(nullptr, nullptr);
    platform::OnSaverInput(nullptr);
    delete FTimer;
    for (auto& [id, form] : FOutputForms) {
        form->BeforeDestruction();
        delete form;
    }
    if (FWindow) {
        FWindow->BeforeDestruction();
        delete FWindow;
    }
}

void CorvaneOutputs::Start() {
    if (FOptions.mode == WaylandOptions::Window) {
        Application->CreateForm(FWindow);  // the main form: closing it ends the program
        return;
    }
    if (FOptions.mode == WaylandOptions::Saver)
        platform::OnSaverInput([this](platform::InputKind kind) {
            const SaverEndRule::Input input = kind == platform::InputKind::Key         ? SaverEndRule::Key
                                              : kind == platform::InputKind::Button    ? SaverEndRule::Button
                                              : kind == platform::InputKind::FocusLost ? SaverEndRule::FocusLost
                                                                                       : SaverEndRule::Motion;
            if (!FEndRule.Ends(input)) return;
            if (!FEnded) {
                Application->Terminate();
                return;
            }
            // It may destroy this object: nothing of it is touched after.
            const auto ended = FEnded;
            ended();
        });
    // The outputs there now must take their surface, or the program ends with
    // the reason; one that comes later and cannot is reported, and the others go on.
    for (const auto& output : platform::Outputs()) OutputAdded(output);
    // A background for one output that is not there (yet) waits for it, and says so once.
    if (FOptions.mode == WaylandOptions::Background && !FOptions.output.empty() && FOutputForms.empty())
        std::fprintf(stderr, "corvane-wayland: no output is named %s (yet): waiting for it\n", FOptions.output.c_str());
    platform::OnOutputChanges(
        [this](const platform::OutputInfo& o) {
            try {
                OutputAdded(o);
            } catch (...) {
                Application->HandleException(nullptr);
            }
        },
        [this](std::uint32_t id) { OutputRemoved(id); });
}

void CorvaneOutputs::OutputAdded(const platform::OutputInfo& output) {
    if (FOutputForms.count(output.id)) return;
    if (FOptions.mode == WaylandOptions::Background && !FOptions.output.empty() && output.name != FOptions.output)
        return;
    SurfacePlan plan;
    plan.role = FOptions.mode == WaylandOptions::Saver ? SurfaceRole::Saver : SurfaceRole::Background;
    plan.output = output.id;
    auto* form = new TFormW(Application, plan);
    FOutputForms[output.id] = form;
    form->Show();
}

void CorvaneOutputs::OutputRemoved(std::uint32_t id) {
    auto it = FOutputForms.find(id);
    if (it == FOutputForms.end()) return;
    TFormW* form = it->second;
    FOutputForms.erase(it);
    form->BeforeDestruction();
    delete form;
}

void CorvaneOutputs::Tick() {
    // One state for every surface that asked for a frame; it advances once.
    std::vector<TImage*> images;
    if (FWindow && platform::WantsFrame(FWindow)) images.push_back(FWindow->Image1);
    for (auto& [id, form] : FOutputForms)
        if (platform::WantsFrame(form)) images.push_back(form->Image1);
    FEngine->RenderFrame(images);
}
