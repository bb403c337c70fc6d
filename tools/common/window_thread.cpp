// Windows made on threads of their own for the Windows tools. Windows only;
// depends on nothing of the screen saver.
#include "window_thread.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane::tools {

HWND MakeOnOwnThread(const std::function<HWND()>& make) {
    std::mutex m;
    std::condition_variable cv;
    HWND made = nullptr;
    bool done = false;
    std::thread([&] {
        const HWND window = make();
        {
            // Signalled under the lock: the caller's mutex and condition variable are
            // gone as soon as it has seen `done`.
            std::lock_guard<std::mutex> lock(m);
            made = window;
            done = true;
            cv.notify_one();
        }
        MSG msg;
        while (window && IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }).detach();
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return done; });
    return made;
}

}  // namespace corvane::tools
