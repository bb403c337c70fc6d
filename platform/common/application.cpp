// The application object's portable half: title, exception display, loop control.
// No operating-system header.
#include "backend.h"
#include "platform/Application.h"

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() { DestroyComponents(); }

void TApplication::SetTitle(const String& title) { FTitle = title; }

String TApplication::ExeName() const { return platform::backend::ModuleFileName(); }

String ErrorBoxText(const String& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::ShowException(const Exception& e) {
    platform::backend::ShowErrorBox(FTitle, ErrorBoxText(e.Message()));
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
    while (!FTerminated) HandleMessage();
}

void TApplication::Terminate() {
    FTerminated = true;
    platform::backend::PostQuit();
}

static TApplication TheApplication;
TApplication* Application = &TheApplication;
