// The fault points of the programs: nothing ever fails on purpose.
// Portable: no operating-system header; linked instead of faults.cpp.
#include "fault_points.h"

namespace platform::faults {

bool TakeThreadStartFault() { return false; }
bool TakeThreadWaitFault() { return false; }
bool TakeTimerArmingFault() { return false; }
bool TakeWindowCreationFault(bool& foreign) {
    foreign = false;
    return false;
}
bool TakeFileWriteFault() { return false; }
bool TakeFileCloseFault() { return false; }
bool TakeSeenWatchWindowFault() { return false; }
bool TakeProgramWaitFault() { return false; }
void ThreadStarted() {}

}  // namespace platform::faults
