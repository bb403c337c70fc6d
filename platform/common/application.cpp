// The application object's portable half: title, forms, exception display,
// loop control and the teardown at exit. No operating-system header.
#include <cstdlib>

#include "backend.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Screen.h"

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() { Shutdown(); }

// Teardown order at exit. The application object is a static of this unit,
// so its destructor runs among the static destructors, in an order that other
// units do not control: a form's destroy handler could find objects of other
// units already gone. Initialize therefore registers Shutdown with atexit.
// Handlers registered with atexit run in reverse order of registration,
// interleaved with the destructors of static objects in reverse order of
// construction; Initialize runs in main, after every static object of
// namespace scope is complete, so Shutdown runs before any of them is
// destroyed. The platform's own lazily made statics (the argument list) are
// made here too, for the same reason. The destructor's call is the fallback
// for programs (tests) that never call Initialize; Shutdown runs only once.
void TApplication::Initialize() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    (void)ParamCount();
    std::atexit([] { Application->Shutdown(); });
    platform::backend::ConnectDisplay();
    Screen->SetDisplayPowerSource(platform::backend::WatchDisplayPower());
}

int TApplication::ExitCode() const { return platform::backend::ExitCode(); }

void TApplication::SetTitle(const String& title) {
    FTitle = title;
    if (FHandle) platform::backend::SetApplicationWindowText(FHandle, FTitle);
}

TWindowHandle TApplication::Handle() {
    if (!FHandle && !FShutDown) {
        // Shown as soon as it exists, before any form (the forms own it), so
        // that a form's show handler can hide it again.
        FHandle = platform::backend::CreateApplicationWindow(FTitle);
        if (FHandle) platform::backend::ShowApplicationWindow(FHandle, true);
    }
    return FHandle;
}

void TApplication::HideTaskbarButton() {
    if (const TWindowHandle window = Handle()) platform::backend::ShowApplicationWindow(window, false);
}

void TApplication::SetScreenSaverRunning(bool running) { platform::backend::SetScreenSaverRunning(running); }

void TApplication::FormCreated(TForm* form) {
    if (!FMainForm) FMainForm = form;
}

void TApplication::Shutdown() {
    if (FShutDown) return;
    FShutDown = true;
    platform::backend::StopDisplayPower();
    if (FHandle) platform::backend::ShowApplicationWindow(FHandle, false);
    // Each form hides itself before its destroy event (TForm::BeforeDestruction).
    DestroyComponents();
    FMainForm = nullptr;
    if (FHandle) platform::backend::DestroyApplicationWindow(FHandle);
    FHandle = nullptr;
}

String TApplication::ExeName() const { return platform::backend::ModuleFileName(); }

String ErrorBoxText(const String& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::ShowException(const Exception& e) {
    platform::backend::ShowErrorBox(FHandle, FTitle, ErrorBoxText(e.Message()));
}

void TApplication::HandleException(TObject* sender) {
    try {
        throw;
    } catch (const Exception& e) {
        if (OnException) OnException(sender, e);
        else ShowException(e);
    } catch (...) {
        const Exception blank{String()};
        if (OnException) OnException(sender, blank);
        else ShowException(blank);
    }
}

void TApplication::ProcessMessages() { platform::backend::ProcessMessages(); }

void TApplication::HandleMessage() { platform::backend::HandleMessage(); }

void TApplication::Run() {
    if (FMainForm && FShowMainForm) {
        Handle();
        FMainForm->Show();
    }
    while (!FTerminated) HandleMessage();
}

void TApplication::Terminate() {
    FTerminated = true;
    platform::backend::PostQuit();
}

static TApplication TheApplication;
TApplication* Application = &TheApplication;
