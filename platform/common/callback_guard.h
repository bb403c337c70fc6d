// Reporting an exception inside a callback of the system (a window procedure,
// a timer's tick), which no C++ exception may leave. Internal to platform/;
// portable: no operating-system header.
#pragma once

#include "platform/Application.h"

namespace platform {

// Handles the exception in flight as the application does (the standard
// error box); whatever that itself throws is dropped.
inline void ReportInCallback(TObject* sender) noexcept {
    try {
        Application->HandleException(sender);
    } catch (...) {
    }
}

}  // namespace platform
