// The system-wide flag that says a screen saver runs, on Win32: other
// programs read it with SPI_GETSCREENSAVERRUNNING. Win32 backend only.
#include <windows.h>

#include "../common/backend.h"

void platform::backend::SetScreenSaverRunning(bool running) {
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, nullptr, 0);
}
