// Reporting an exception inside a window procedure or another callback of the
// system, which no C++ exception may leave. Internal to the Win32 backend.
#pragma once

#include "platform/Application.h"

namespace platform::win32 {

// Handles the exception in flight as the application does (the standard
// error box); whatever that itself throws is dropped.
inline void ReportInCallback(TObject* sender) noexcept {
    try {
        Application->HandleException(sender);
    } catch (...) {
    }
}

}  // namespace platform::win32
