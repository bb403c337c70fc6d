// The places where the platform's code asks whether a call is to fail. Which
// answers it gets is chosen at link time: faults_none.cpp (programs) or faults.cpp (tests).
// Internal to platform/; no operating-system header.
#pragma once

namespace platform::faults {

// True when this call is to fail.
bool TakeThreadStartFault();
bool TakeThreadWaitFault();
bool TakeTimerArmingFault();
bool TakeWindowCreationFault(bool& foreign);
bool TakeFileWriteFault();
bool TakeFileCloseFault();
// The watch on a hidden preview: its window, and its wait on a host program's end.
bool TakeSeenWatchWindowFault();
bool TakeProgramWaitFault();

// Called first in every thread the POSIX backends start.
void ThreadStarted();

}  // namespace platform::faults
