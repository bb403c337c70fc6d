// The thread class: a thread that starts when its object is fully constructed,
// runs Execute once, and is joined with WaitFor. Portable header.
#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include "Classes.h"

class TThread : public TObject {
public:
    // Releases the thread. A derived class whose thread may still be running
    // when it is deleted calls AwaitEnd in its own destructor, since Execute
    // must not outlive the object it belongs to.
    ~TThread() override;

    // Blocks until Execute has returned. On Windows, messages that other
    // threads or processes send to this thread's windows are still answered
    // meanwhile. Raises EThread "Thread Error: %s (%d)" when the wait fails.
    void WaitFor();

    // When true the object deletes itself once Execute has returned.
    bool FreeOnTerminate = false;

    bool Finished() const;

    // The exception that left Execute, kept with the object; WaitFor does not raise it.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Logical processors reported when the process started (at least 1).
    static int ProcessorCount();

    struct Native;  // the backend's thread record

protected:
    TThread();

    // Starts the thread. The most derived class calls this as the last step
    // of its constructor, so Execute never sees a partly built object.
    // Raises EThread "Thread creation error: %s" when no thread can be made.
    void Start();

    // The thread body. Runs with the x87 unit at 64-bit precision, rounding
    // to nearest, every floating-point exception masked.
    virtual void Execute() = 0;

    // Blocks until the thread has ended, without handling any message and
    // without raising. For destructors of derived classes.
    void AwaitEnd() noexcept;

private:
    // Called on the new thread: prepares its floating-point state, runs Execute.
    void Run() noexcept;
    friend struct ThreadEntry;

    std::unique_ptr<Native> FNative;
    std::exception_ptr FFatalException;
    std::atomic<bool> FFinished{false};
};
