// What each backend (win32/, headless/, x11/, wayland/) provides to the
// portable half of the platform layer. Internal to platform/; never included
// by engine or shell code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Monitor.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace platform::backend {

// Pixel memory for a bitmap: `bits` addresses width x height 32-bit words,
// rows top to bottom without padding. Returns null (and sets `error` to the
// system's text) when the memory cannot be had.
TBitmap::Store* AllocatePixels(int width, int height, String& error);
void FreePixels(TBitmap::Store* store);
std::uint32_t* PixelBits(TBitmap::Store* store);

// Arms a periodic timer that calls timer->Tick() through the creating
// thread's message loop; false when the system has no timer to give.
bool ArmTimer(TTimer* timer, TTimer::Native*& native, unsigned interval);
void DisarmTimer(TTimer::Native*& native);

// The raw command line: the program name and the arguments, already split by
// the system (headless) or as one line to split (Windows).
String CommandLine();
bool CommandLineIsSplit();
String ModuleFileName();

// Whether a form's window can be seen at all (see TForm::CanBeSeen).
bool FormSeen(const TForm* form);

// Opens the connection to the window system where the program needs one
// (raises Exception when it cannot), from Application->Initialize; and the
// code the program ends with: 0, or 1 after a failure of that connection.
void ConnectDisplay();
int ExitCode();

// Starts listening for the system's reports of the display's power, each of
// which the backend hands to Screen->DisplayPowerReported from its message
// loop; returns which reports the system agreed to send, or "none". From
// Application->Initialize, after ConnectDisplay. StopDisplayPower ends the
// reports, from the application's teardown.
const char* WatchDisplayPower();
void StopDisplayPower();

// Message loop of the calling thread.
void ProcessMessages();
void HandleMessage();
void PostQuit();

// The standard error box, modal to the thread's active window or, when
// there is none, to `owner` (the application's window; may be null).
void ShowErrorBox(TWindowHandle owner, const String& caption, const String& text);

// The application's own window: a hidden top-level window titled `title`
// (null on a system without windows), its text, showing and hiding it, and
// destroying it.
TWindowHandle CreateApplicationWindow(const String& title);
void SetApplicationWindowText(TWindowHandle window, const String& title);
void ShowApplicationWindow(TWindowHandle window, bool show);
void DestroyApplicationWindow(TWindowHandle window);

// Sets the system-wide flag that says a screen saver runs (nothing where the
// system has none).
void SetScreenSaverRunning(bool running);

// True while the calling thread waits for a worker and answers a message
// that another thread or process sent meanwhile: a frame is being rendered,
// and nothing may resize its bitmap now.
bool InsideWorkerWait();

// The display monitors as the system reports them now, the primary one first.
std::vector<TMonitor> Monitors();

}  // namespace platform::backend
