// The application object: title, executable name, the message loop and the
// standard error box. Owner of the program's top-level components. Portable header.
#pragma once

#include <functional>

#include "Classes.h"
#include "SysUtils.h"

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}

    const String& Title() const { return FTitle; }
    void SetTitle(const String& title);

    // Full path of the running executable module.
    String ExeName() const;

    // Handles the exception in flight: OnException when set, otherwise the
    // standard error box (empty text for an exception that is no Exception).
    void HandleException(TObject* sender);

    // The standard error box: caption Title, text ErrorBoxText(message),
    // error icon, OK button. Returns when the user dismisses it.
    void ShowException(const Exception& e);

    // Replaces the error box, for tests and embedding programs.
    std::function<void(TObject* sender, const Exception& e)> OnException;

    // Handles every message that is waiting, then returns.
    void ProcessMessages();
    // Waits for one message and handles it.
    void HandleMessage();
    // Handles messages until Terminate is called.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }

private:
    String FTitle;
    bool FTerminated = false;
};

extern TApplication* Application;

// The text of the standard error box: the message with a full stop appended
// when it is not empty and its last character's code is greater than '.'.
String ErrorBoxText(const String& message);
