// Whether a form's window can be seen on Windows: shown (with every window it
// is part of) and neither it nor any window it is part of minimised (a
// preview's host window, a host's top-level window); and the watch on those
// windows: the system repainting the form's window when it comes into view
// again, and the end of the other programs that own them; a look once a
// second where neither can be had. Win32 backend only.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../common/backend.h"
#include "../common/callback_guard.h"
#include "../common/fault_points.h"
#include "message_window.h"
#include "platform/SeenWatch.h"
#include "platform/Timer.h"
#include "seen_watch.h"
#include "state.h"

namespace {

// The form's window and the windows it is part of, up to its top-level window.
std::vector<HWND> HoldingWindows(const TForm* form) {
    std::vector<HWND> chain;
    if (!form->HandleAllocated()) return chain;
    for (HWND w = const_cast<TForm*>(form)->Handle(); w; w = GetParent(w)) {
        chain.push_back(w);
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) break;
    }
    return chain;
}

}  // namespace

bool platform::backend::FormSeen(const TForm* form) {
    const std::vector<HWND> chain = HoldingWindows(form);
    if (chain.empty()) return true;
    // Visible only when every parent is shown too.
    if (!IsWindowVisible(chain.front())) return false;
    return std::none_of(chain.begin(), chain.end(), [](HWND w) { return IsIconic(w) != 0; });
}

namespace {

// Posted to the watch's window: something it watches changed.
constexpr UINT kWatchedChange = WM_APP + 0x3A3;
// How often a watch without the system's word looks.
constexpr unsigned kSlowLook = 1000;

}  // namespace

namespace platform::win32 {

class WindowWatch final : public platform::SeenWatch {
public:
    WindowWatch(const TForm* form, std::function<void()> changed);
    ~WindowWatch() override;

    // The watches alive, for the form windows' reports.
    static std::vector<WindowWatch*>& All() { return Backend().seenWatches; }
    HWND FormWindow() const { return FChain.empty() ? nullptr : FChain.front(); }
    void Report() const {
        if (FWindow) PostMessageW(FWindow, kWatchedChange, 0, 0);
    }

private:
    static void CALLBACK OnProgramEnd(void* window, BOOLEAN);
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Watch();

    std::vector<HWND> FChain;
    std::function<void()> FChanged;
    HWND FWindow = nullptr;
    std::vector<std::pair<HANDLE, HANDLE>> FProgramWaits;  // (process, wait)
    std::unique_ptr<TTimer> FSlowLook;
};

WindowWatch::WindowWatch(const TForm* form, std::function<void()> changed)
    : FChain(HoldingWindows(form)), FChanged(std::move(changed)) {
    All().push_back(this);
    if (Watch()) return;
    // No word to be had: a look now and then instead.
    FSlowLook = std::make_unique<TTimer>(nullptr);
    FSlowLook->SetInterval(kSlowLook);
    FSlowLook->SetOnTimer([this](TObject*) { FChanged(); });
}

bool WindowWatch::Watch() {
    if (!platform::faults::TakeSeenWatchWindowFault())
        FWindow = platform::win32::CreateMessageWindow(L"TSeenWatchWindow", Proc);
    if (!FWindow || FChain.empty()) return false;
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The end of every other program that owns one of the windows: its
    // windows go with it, and nothing else would say so.
    std::vector<DWORD> programs;
    for (HWND w : FChain) {
        DWORD program = 0;
        GetWindowThreadProcessId(w, &program);
        if (program && program != GetCurrentProcessId() &&
            std::find(programs.begin(), programs.end(), program) == programs.end())
            programs.push_back(program);
    }
    for (DWORD program : programs) {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, program);
        HANDLE wait = nullptr;
        if (!process) return false;
        if (platform::faults::TakeProgramWaitFault() ||
            !RegisterWaitForSingleObject(&wait, process, OnProgramEnd, FWindow, INFINITE, WT_EXECUTEONLYONCE)) {
            CloseHandle(process);
            return false;
        }
        FProgramWaits.emplace_back(process, wait);
    }
    return true;
}

WindowWatch::~WindowWatch() {
    auto& all = All();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Waits for a report on its way, which posts to the window below.
    for (const auto& [process, wait] : FProgramWaits) {
        UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
        CloseHandle(process);
    }
    if (FWindow) DestroyWindow(FWindow);
}

// On a thread of the system's pool.
void CALLBACK WindowWatch::OnProgramEnd(void* window, BOOLEAN) {
    PostMessageW(static_cast<HWND>(window), kWatchedChange, 0, 0);
}

LRESULT CALLBACK WindowWatch::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kWatchedChange) return DefWindowProcW(window, message, wParam, lParam);
    auto* watch = reinterpret_cast<WindowWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    try {
        if (watch) watch->FChanged();
    } catch (...) {
        platform::ReportInCallback(nullptr);
    }
    return 0;
}

}  // namespace platform::win32

void platform::win32::NoteRepaintByTheSystem(HWND window) {
    for (const WindowWatch* watch : WindowWatch::All())
        if (watch->FormWindow() == window) watch->Report();
}

std::unique_ptr<platform::SeenWatch> platform::WatchSeen(const TForm* form, std::function<void()> changed) {
    return std::make_unique<platform::win32::WindowWatch>(form, std::move(changed));
}
