// Threads on POSIX: one pthread per TThread, joined by WaitFor or the destructor.
// POSIX base (headless, X11 and Wayland backends): POSIX only, no window system.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "../common/backend.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"
#include "../common/fault_points.h"

namespace {

// A worker's stack. Its deepest calls (a band's rows, the exact rule, an
// exception thrown and caught) use a few KiB.
constexpr std::size_t kStackSize = 256 * 1024;

}  // namespace

struct TThread::Native {
    pthread_t thread{};
    bool started = false;
    bool joined = false;
};

struct ThreadEntry {
    static void* Run(void* self) {
        platform::faults::ThreadStarted();
        static_cast<TThread*>(self)->Run();
        return nullptr;
    }
};

TThread::TThread() : FNative(new Native) {}

TThread::~TThread() { AwaitEnd(); }

void TThread::AwaitEnd() noexcept {
    if (FNative->started && !FNative->joined && pthread_join(FNative->thread, nullptr) == 0) FNative->joined = true;
}

void TThread::Start() {
    // A self-freeing thread may be gone as soon as it exists: settle
    // everything about it before it is created.
    const bool selfFree = FreeOnTerminate;
    FNative->started = true;
    FNative->joined = selfFree;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (selfFree) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // A small stack instead of the default (8 MiB here), which the C library
    // keeps and hands to the next worker.
    pthread_attr_setstacksize(&attr, kStackSize);
    pthread_t thread{};
    // The signals that end the program are the main loop's to handle: a
    // worker starts with them blocked.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    // A worker only computes: it starts with every signal blocked, a mask
    // given in its attributes, which the C library sets while it creates the
    // thread (no calls of ours around the creation, two system calls fewer
    // for every worker of every frame). Faults such as SIGSEGV still reach it.
    sigset_t all;
    sigfillset(&all);
    pthread_attr_setsigmask_np(&attr, &all);
    const int error = platform::faults::TakeThreadStartFault() ? EAGAIN : pthread_create(&thread, &attr, &ThreadEntry::Run, this);
#else
    // A new thread takes its creator's mask.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int error = platform::faults::TakeThreadStartFault() ? EAGAIN : pthread_create(&thread, &attr, &ThreadEntry::Run, this);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
    pthread_attr_destroy(&attr);
    if (error != 0) {
        FNative->started = false;
        throw EThread("Thread creation error: " + SysErrorMessage(error));
    }
    if (!selfFree) FNative->thread = thread;
}

// No window system, so nothing is delivered while a worker is awaited.
bool platform::backend::InsideWorkerWait() { return false; }

void TThread::WaitFor() {
    if (!FNative->started || FNative->joined) return;
    if (platform::faults::TakeThreadWaitFault())
        throw EThread("Thread Error: " + SysErrorMessage(EDEADLK) + " (" + std::to_string(EDEADLK) + ")");
    const int error = pthread_join(FNative->thread, nullptr);
    if (error != 0) throw EThread("Thread Error: " + SysErrorMessage(error) + " (" + std::to_string(error) + ")");
    FNative->joined = true;
}

int TThread::ProcessorCount() {
    static const int count = [] {
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n < 1 ? 1 : static_cast<int>(n);
    }();
    return count;
}
