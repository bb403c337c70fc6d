// The application object: title, executable name, the message loop and the
// standard error box. Owner of the program's top-level components. Portable header.
#pragma once

#include <functional>

#include "Classes.h"
#include "SysUtils.h"

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Arranges the teardown at exit (see Shutdown) and opens the connection
    // to the window system where there is one (raising Exception when it
    // cannot be had). Call first in main.
    void Initialize();
    // The code the program ends with once Run returns: 0, or 1 when the
    // window system failed under it.
    int ExitCode() const;

    // The title is the text of the application's own window and the caption
    // of its error boxes.
    const String& Title() const { return FTitle; }
    void SetTitle(const String& title);

    // The application's own hidden top-level window, made when first asked
    // for. It stands for the program on the taskbar; forms are owned by it.
    TWindowHandle Handle();
    // Takes the program's button off the taskbar by hiding the application's
    // window (making it first if need be), for a program whose one form is
    // a full-screen saver, a preview inside another window or a dialog.
    // Call from the main form's OnShow: Run shows the window just before.
    // Nothing where the system has no such window (X11, Wayland, headless).
    void HideTaskbarButton();

    // Tells the system that a screen saver runs now (true) or no longer
    // (false): on Windows the system-wide flag that other programs read
    // (SPI_GETSCREENSAVERRUNNING). The headless double keeps the flag for
    // tests; X11 and Wayland have none (their saver daemons know).
    void SetScreenSaverRunning(bool running);

    // Constructs a form of class T owned by the application, stores it in
    // `reference`, and makes it the main form when it is the first one.
    template <class T>
    void CreateForm(T*& reference);
    TForm* MainForm() const { return FMainForm; }

    // Hides the application's windows, then destroys what it owns, the most
    // recently created first, then its own window. Runs once, at exit.
    void Shutdown();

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
    // Shows the main form (unless ShowMainForm is false), then handles
    // messages until Terminate is called.
    void Run();
    // Whether Run shows the main form (and the application's window); true
    // until set otherwise, for example by a main form that has nothing to show.
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool show) { FShowMainForm = show; }
    void Terminate();
    bool Terminated() const { return FTerminated; }

private:
    void FormCreated(TForm* form);

    String FTitle;
    bool FTerminated = false;
    bool FShutDown = false;
    bool FShowMainForm = true;
    TForm* FMainForm = nullptr;
    TWindowHandle FHandle = nullptr;
};

extern TApplication* Application;

// The text of the standard error box: the message with a full stop appended
// when it is not empty and its last character's code is greater than '.'.
String ErrorBoxText(const String& message);
