// The part of a thread that every backend shares: the body run on the new
// thread around Execute. Portable: no operating-system header.
#include "platform/Fpu.h"
#include "platform/Thread.h"

void TThread::Run() noexcept {
    platform::InitThreadFpu();
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    if (FreeOnTerminate) {
        delete this;
        return;
    }
    FFinished = true;
}

bool TThread::Finished() const { return FFinished; }
