// Threads on Win32: _beginthreadex, joined by WaitFor (which still answers
// messages sent to this thread's windows) or by the destructor. Win32 backend only.
#include <windows.h>
#include <process.h>


#include "../common/backend.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"
#include "../common/fault_points.h"

struct TThread::Native {
    HANDLE handle = nullptr;
};

struct ThreadEntry {
    static unsigned __stdcall Run(void* self) {
        static_cast<TThread*>(self)->Run();
        return 0;
    }
};

TThread::TThread() : FNative(new Native) {}

TThread::~TThread() {
    AwaitEnd();
    if (FNative->handle) CloseHandle(FNative->handle);
}

void TThread::AwaitEnd() noexcept {
    if (FNative->handle) WaitForSingleObject(FNative->handle, INFINITE);
}

void TThread::Start() {
    // A self-freeing thread may be gone as soon as it exists: decide before.
    const bool selfFree = FreeOnTerminate;
    unsigned id = 0;
    if (platform::faults::TakeThreadStartFault()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        throw EThread("Thread creation error: " + SysErrorMessage(ERROR_NOT_ENOUGH_MEMORY));
    }
    const auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadEntry::Run, this, 0, &id));
    if (!handle) throw EThread("Thread creation error: " + SysErrorMessage(static_cast<int>(GetLastError())));
    if (selfFree) CloseHandle(handle);
    else FNative->handle = handle;
}

namespace {
// Depth of sent-message delivery inside WaitFor on this thread.
thread_local int insideWorkerWait = 0;
}  // namespace

bool platform::backend::InsideWorkerWait() { return insideWorkerWait > 0; }

void TThread::WaitFor() {
    if (!FNative->handle) return;
    if (platform::faults::TakeThreadWaitFault()) {
        const int error = ERROR_INVALID_HANDLE;
        throw EThread("Thread Error: " + SysErrorMessage(error) + " (" + std::to_string(error) + ")");
    }
    for (;;) {
        const DWORD result = MsgWaitForMultipleObjects(1, &FNative->handle, FALSE, INFINITE, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0) return;
        if (result == WAIT_OBJECT_0 + 1) {
            // Delivers the messages other threads and processes sent; posted
            // messages stay queued until the frame is done.
            MSG msg;
            ++insideWorkerWait;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            --insideWorkerWait;
            continue;
        }
        const int error = static_cast<int>(GetLastError());
        throw EThread("Thread Error: " + SysErrorMessage(error) + " (" + std::to_string(error) + ")");
    }
}

int TThread::ProcessorCount() {
    static const int count = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwNumberOfProcessors < 1 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
    }();
    return count;
}
