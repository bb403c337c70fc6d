// Failures the tests can inject into the platform layer: thread starts, thread
// waits, timer arming, form windows, file writes and closes, and the watch on
// a hidden preview, that fail as the system would make them fail. Only programs linked with the platform's fault
// points for tests (corvane_faults, which defines CORVANE_FAULT_INJECTION)
// have them; the programs never do.
#pragma once

#ifndef CORVANE_FAULT_INJECTION
#error "platform/testing/Faults.h is for the test build of the platform layer only"
#endif

namespace platform::faults {

// After `skip` more successful calls, the next `count` calls fail.
void FailThreadStarts(int skip, int count);
void FailThreadWaits(int skip, int count);
void FailTimerArming(int skip, int count);
// Form windows: `foreign` makes the failure raise something that is no
// Exception (std::bad_alloc), as a failing allocation would.
void FailWindowCreation(int skip, int count, bool foreign);
// File streams: writes that transfer nothing (the disk full), and closes that
// report a failure after closing the file.
void FailFileWrites(int skip, int count);
void FailFileCloses(int skip, int count);
// The watch on a window that cannot be seen (Windows): its message window
// cannot be created, or the wait on the end of a program owning one of the
// windows cannot be registered; either leaves the watch looking once a second.
void FailSeenWatchWindows(int skip, int count);
void FailProgramWaits(int skip, int count);
void Reset();

}  // namespace platform::faults
