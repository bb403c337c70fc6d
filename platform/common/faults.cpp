// Counters behind the injected failures of the platform's test build.
// Portable: no operating-system header; linked instead of faults_none.cpp.
#include <atomic>

#include "fault_points.h"
#include "platform/Fpu.h"
#include "platform/testing/Faults.h"

namespace platform::faults {
namespace {

struct Plan {
    std::atomic<int> skip{0};
    std::atomic<int> count{0};

    void Set(int s, int c) {
        count = 0;
        skip = s;
        count = c;
    }
    bool Take() {
        if (count.load() <= 0) return false;
        if (skip.fetch_sub(1) > 0) return false;
        return count.fetch_sub(1) > 0;
    }
};

Plan threadStarts, threadWaits, timerArming, windowCreation, fileWrites, fileCloses, seenWatchWindows, programWaits;
std::atomic<bool> windowCreationForeign{false};

}  // namespace

void FailThreadStarts(int skip, int count) { threadStarts.Set(skip, count); }
void FailThreadWaits(int skip, int count) { threadWaits.Set(skip, count); }
void FailTimerArming(int skip, int count) { timerArming.Set(skip, count); }
void FailWindowCreation(int skip, int count, bool foreign) {
    windowCreationForeign = foreign;
    windowCreation.Set(skip, count);
}
void FailFileWrites(int skip, int count) { fileWrites.Set(skip, count); }
void FailFileCloses(int skip, int count) { fileCloses.Set(skip, count); }
void FailSeenWatchWindows(int skip, int count) { seenWatchWindows.Set(skip, count); }
void FailProgramWaits(int skip, int count) { programWaits.Set(skip, count); }
void Reset() {
    threadStarts.Set(0, 0);
    threadWaits.Set(0, 0);
    timerArming.Set(0, 0);
    windowCreation.Set(0, 0);
    fileWrites.Set(0, 0);
    fileCloses.Set(0, 0);
    seenWatchWindows.Set(0, 0);
    programWaits.Set(0, 0);
}

bool TakeThreadStartFault() { return threadStarts.Take(); }
bool TakeThreadWaitFault() { return threadWaits.Take(); }
bool TakeTimerArmingFault() { return timerArming.Take(); }
bool TakeFileWriteFault() { return fileWrites.Take(); }
bool TakeFileCloseFault() { return fileCloses.Take(); }
bool TakeSeenWatchWindowFault() { return seenWatchWindows.Take(); }
bool TakeProgramWaitFault() { return programWaits.Take(); }
bool TakeWindowCreationFault(bool& foreign) {
    foreign = windowCreationForeign;
    return windowCreation.Take();
}

// Tests: a new thread starts at 53-bit precision, as a thread that Windows
// creates does, not with its creator's x87 state (which a POSIX thread
// inherits): so the tests prove that every thread sets its own.
void ThreadStarted() {
    constexpr unsigned short WindowsThreadStartControlWord = 0x027F;
    platform::SetX87ControlWord(WindowsThreadStartControlWord);
    // aarch64: rounding toward zero, flush-to-zero and default NaNs.
    constexpr std::uint64_t HostileArmControl = (3u << 22) | (1u << 24) | (1u << 25);
    platform::SetArmControlRegister(platform::ArmControlRegister() | HostileArmControl);
}

}  // namespace platform::faults
