// corvane-host: plays the screen-saver host for the live preview. Makes a host
// window with a border, starts "Corvane.scr /p <handle>" and drives it from
// commands on standard input. Windows only; depends on nothing of the saver.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "process_windows.h"
#include "text.h"

using corvane::tools::ClassOf;
using corvane::tools::Narrow;
using corvane::tools::Number;
using corvane::tools::Say;
using corvane::tools::Widen;
using corvane::tools::WindowsOf;

namespace {

const char kHelp[] =
    "Usage: corvane-host [options]\n"
    "\n"
    "Plays the screen-saver host: makes a bordered, captioned host window and\n"
    "starts the screen saver's live preview in it (\"SCR /p <host handle>\"),\n"
    "then reads commands from standard input, one per line, fields separated by\n"
    "blanks. Every answer ends with a line \"end\".\n"
    "\n"
    "Options:\n"
    "  --scr PATH          the screen saver (default: Corvane.scr beside this program)\n"
    "  --rect L,T,W,H      the host window's outer rectangle (default 100,100,240,180)\n"
    "  --no-start          do not start the preview; use \"start\" or \"start-with\"\n"
    "  --help              this text\n"
    "\n"
    "Commands:\n"
    "  host                host HWND outer L,T,R,B client L,T,R,B (screen coordinates)\n"
    "  start               starts SCR /p HWND of the host; answers pid N (one preview\n"
    "                      at a time: the previous one must have ended)\n"
    "  start-with [TEXT]   starts SCR /p TEXT (no TEXT: \"/p\" alone); answers pid N\n"
    "  stale               a handle that names no window any more: stale HWND\n"
    "  preview [MS]        waits up to MS (default 10000) for the preview, a child\n"
    "                      of the host: preview HWND L,T,R,B visible|hidden CLASS\n"
    "                      (outer rectangle in screen coordinates), or none\n"
    "  windows             the preview process's windows: HWND CLASS L,T,R,B\n"
    "                      visible|hidden child|top, one per line\n"
    "  top [MS]            waits up to MS (default 10000) for the preview process's\n"
    "                      visible top-level window, when the\n"
    "                      preview is no child of the host (a bad second argument):\n"
    "                      top HWND L,T,R,B CLASS popup|overlapped caption|borderless,\n"
    "                      or none\n"
    "  box [MS]            waits up to MS (default 10000) for an error box of the\n"
    "                      preview process: box CAPTION, then text LINE for each\n"
    "                      text in it; or none\n"
    "  dismiss             presses OK in that box\n"
    "  syscommand CODE [post]  sends (or posts) WM_SYSCOMMAND with that code\n"
    "                      (0x for hexadecimal; default SC_CLOSE) to the preview\n"
    "                      (the host's child, else the top-level window above)\n"
    "  close [post]        sends (or posts) WM_CLOSE to the preview\n"
    "  resize-preview W H  resizes the preview window itself from here\n"
    "  move X Y            moves the host window\n"
    "  resize W H          resizes the host window\n"
    "  destroy             destroys the host window (tells the preview nothing)\n"
    "  hide                hides the host window\n"
    "  minimise            minimises the host window\n"
    "  show                shows the host window again, restored from minimised\n"
    "                      (these three answer: state visible|hidden iconic|normal)\n"
    "  wait [MS]           waits up to MS (default 10000) for the preview process:\n"
    "                      exit CODE shown N (N: how many of its windows were seen\n"
    "                      visible while waiting), or timeout\n"
    "  kill                ends the preview process (exit code 99)\n"
    "  quit                ends the preview if it still runs, then this program\n"
    "\n"
    "The preview process is tied to this program: when this program ends, so does\n"
    "the preview.\n";

constexpr UINT kDestroyHost = WM_APP + 1;

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

unsigned long ToNumber(const std::string& text, unsigned long fallback) {
    if (text.empty()) return fallback;
    return std::strtoul(text.c_str(), nullptr, 0);
}

// The host window lives on a thread of its own that answers its messages.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDestroyHost) {
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const RECT& outer, bool visible) {
    std::mutex m;
    std::condition_variable cv;
    HWND made = nullptr;
    bool done = false;
    std::thread([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"CorvaneHost";
        RegisterClassW(&wc);
        const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
        HWND window = CreateWindowExW(0, L"CorvaneHost", L"Corvane host", style, outer.left, outer.top,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        {
            std::lock_guard<std::mutex> lock(m);
            made = window;
            done = true;
        }
        cv.notify_one();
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

struct Host {
    std::wstring scr;
    HWND window = nullptr;
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    DWORD pid = 0;
};

struct ChildSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindChild(HWND window, LPARAM data) {
    auto* s = reinterpret_cast<ChildSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s->pid || GetParent(window) == nullptr) return TRUE;
    s->found = window;
    return FALSE;
}

HWND Preview(const Host& host) {
    if (!host.pid || !IsWindow(host.window)) return nullptr;
    ChildSearch search{host.pid, nullptr};
    EnumChildWindows(host.window, FindChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsChild(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0; }

// The preview as a child of the host or, when it is none, the process's
// first visible top-level window that is no dialog box.
HWND Target(const Host& host) {
    if (HWND child = Preview(host)) return child;
    for (HWND w : WindowsOf(host.pid))
        if (!IsChild(w) && IsWindowVisible(w) && ClassOf(w) != "#32770") {
            RECT r{};
            GetWindowRect(w, &r);
            if (r.right > r.left && r.bottom > r.top) return w;  // not a taskbar stand-in
        }
    return nullptr;
}

std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &got))
        InternalGetWindowText(window, text, 1024);
    return Narrow(text);
}

HWND Box(const Host& host) {
    for (HWND w : WindowsOf(host.pid))
        if (!IsChild(w) && IsWindowVisible(w) && ClassOf(w) == "#32770") return w;
    return nullptr;
}

BOOL CALLBACK SayText(HWND window, LPARAM) {
    const std::string text = TextOf(window);
    if (ClassOf(window) == "Static" && !text.empty()) Say("text " + text);
    return TRUE;
}

void Start(Host& host, const std::wstring& arguments) {
    if (host.process) {
        if (WaitForSingleObject(host.process, 0) != WAIT_OBJECT_0) {
            Say("error the preview still runs");
            return;
        }
        CloseHandle(host.process);
        host.process = nullptr;
        host.pid = 0;
    }
    std::wstring line = L"\"" + host.scr + L"\" /p";
    if (!arguments.empty()) line += L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
        Say("error " + std::to_string(GetLastError()));
        return;
    }
    if (host.job) AssignProcessToJobObject(host.job, pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    host.process = pi.hProcess;
    host.pid = pi.dwProcessId;
    Say("pid " + std::to_string(pi.dwProcessId));
}

void Deliver(HWND target, UINT message, WPARAM wParam, bool post) {
    if (!target) {
        Say("error no preview");
        return;
    }
    if (post) {
        Say(PostMessageW(target, message, wParam, 0) ? "ok" : "error " + std::to_string(GetLastError()));
        return;
    }
    DWORD_PTR result = 0;
    Say(SendMessageTimeoutW(target, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result)
            ? "result " + std::to_string(result)
            : "error " + std::to_string(GetLastError()));
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::string Field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

// Runs one command; false for "quit".
bool Run(Host& host, const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) return true;
    const std::string& c = f[0];
    if (c == "quit") {
        if (host.process && WaitForSingleObject(host.process, 0) != WAIT_OBJECT_0) TerminateProcess(host.process, 99);
        return false;
    }
    if (c == "host") {
        RECT outer{}, client{};
        GetWindowRect(host.window, &outer);
        GetClientRect(host.window, &client);
        MapWindowPoints(host.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        Say("host " + Number(host.window) + " outer " + Rect(outer) + " client " + Rect(client));
    } else if (c == "start") {
        Start(host, std::to_wstring(reinterpret_cast<std::intptr_t>(host.window)));
    } else if (c == "start-with") {
        // Everything after the command word, as typed.
        const std::size_t at = line.find("start-with") + std::strlen("start-with");
        std::string text = line.substr(at);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
        Start(host, Widen(text));
    } else if (c == "stale") {
        HWND gone = MakeWindow(RECT{0, 0, 10, 10}, false);
        SendMessageW(gone, kDestroyHost, 0, 0);
        Say("stale " + Number(gone));
    } else if (c == "preview") {
        const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
        for (;;) {
            HWND preview = Preview(host);
            if (preview) {
                RECT r{};
                GetWindowRect(preview, &r);
                Say("preview " + Number(preview) + " " + Rect(r) + " " + (IsWindowVisible(preview) ? "visible" : "hidden") +
                    " " + ClassOf(preview));
                break;
            }
            if (static_cast<LONG>(GetTickCount() - deadline) >= 0) {
                Say("none");
                break;
            }
            Sleep(20);
        }
    } else if (c == "windows") {
        for (HWND w : WindowsOf(host.pid)) {
            RECT r{};
            GetWindowRect(w, &r);
            const bool child = (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0;
            Say(Number(w) + " " + ClassOf(w) + " " + Rect(r) + " " + (IsWindowVisible(w) ? "visible" : "hidden") + " " +
                (child ? "child" : "top"));
        }
    } else if (c == "syscommand") {
        Deliver(Target(host), WM_SYSCOMMAND, static_cast<WPARAM>(ToNumber(Field(f, 1), SC_CLOSE)), Field(f, 2) == "post");
    } else if (c == "close") {
        Deliver(Target(host), WM_CLOSE, 0, Field(f, 1) == "post");
    } else if (c == "resize-preview") {
        HWND preview = Target(host);
        const BOOL ok = preview && SetWindowPos(preview, nullptr, 0, 0, std::atoi(Field(f, 1).c_str()),
                                                std::atoi(Field(f, 2).c_str()), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Say(ok ? "ok" : "error " + std::to_string(GetLastError()));
    } else if (c == "move" || c == "resize") {
        const int a = std::atoi(Field(f, 1).c_str());
        const int b = std::atoi(Field(f, 2).c_str());
        const UINT keep = c == "move" ? SWP_NOSIZE : SWP_NOMOVE;
        Say(SetWindowPos(host.window, nullptr, a, b, a, b, keep | SWP_NOZORDER | SWP_NOACTIVATE)
                ? "ok"
                : "error " + std::to_string(GetLastError()));
    } else if (c == "hide" || c == "minimise" || c == "show") {
        // As a user would, on a window of another thread.
        if (c == "hide") ShowWindow(host.window, SW_HIDE);
        else if (c == "minimise") ShowWindow(host.window, SW_MINIMIZE);
        else ShowWindow(host.window, IsIconic(host.window) ? SW_RESTORE : SW_SHOW);
        Say(std::string("state ") + (IsWindowVisible(host.window) ? "visible" : "hidden") + " " +
            (IsIconic(host.window) ? "iconic" : "normal"));
    } else if (c == "destroy") {
        // Done by the window's own thread, as a host program would.
        SendMessageW(host.window, kDestroyHost, 0, 0);
        Say(IsWindow(host.window) ? "error still there" : "destroyed");
    } else if (c == "wait") {
        if (!host.process) {
            Say("error nothing started");
            return true;
        }
        const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
        int shown = 0;
        std::vector<HWND> seen;
        for (;;) {
            for (HWND w : WindowsOf(host.pid))
                if (IsWindowVisible(w) && std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
            shown = static_cast<int>(seen.size());
            if (WaitForSingleObject(host.process, 5) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(host.process, &code);
                Say("exit " + std::to_string(code) + " shown " + std::to_string(shown));
                break;
            }
            if (static_cast<LONG>(GetTickCount() - deadline) >= 0) {
                Say("timeout");
                break;
            }
        }
    } else if (c == "top") {
        const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
        HWND top = nullptr;
        while (!(top = Target(host)) && static_cast<LONG>(GetTickCount() - deadline) < 0) Sleep(20);
        if (top && !Preview(host)) {
            RECT r{};
            GetWindowRect(top, &r);
            const LONG_PTR style = GetWindowLongPtrW(top, GWL_STYLE);
            Say("top " + Number(top) + " " + Rect(r) + " " + ClassOf(top) + " " +
                ((style & WS_POPUP) ? "popup" : "overlapped") + " " + ((style & WS_CAPTION) ? "caption" : "borderless"));
        } else {
            Say("none");
        }
    } else if (c == "box") {
        const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
        HWND box = nullptr;
        while (!(box = Box(host)) && static_cast<LONG>(GetTickCount() - deadline) < 0) Sleep(20);
        if (!box) {
            Say("none");
        } else {
            Say("box " + TextOf(box));
            EnumChildWindows(box, SayText, 0);
        }
    } else if (c == "dismiss") {
        HWND box = Box(host);
        Say(box && PostMessageW(box, WM_COMMAND, IDOK, 0) ? "ok" : "error no box");
    } else if (c == "kill") {
        Say(host.process && TerminateProcess(host.process, 99) ? "killed" : "error " + std::to_string(GetLastError()));
    } else {
        Say("error unknown command " + c);
    }
    return true;
}

std::wstring DefaultScr() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    const std::size_t slash = dir.find_last_of(L"\\/");
    dir = slash == std::wstring::npos ? std::wstring() : dir.substr(0, slash + 1);
    return dir + L"Corvane.scr";
}

}  // namespace

int main(int argc, char** argv) {
    Host host;
    host.scr = DefaultScr();
    RECT outer{100, 100, 340, 280};
    bool start = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h" || a == "/?") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--scr" && i + 1 < argc) {
            host.scr = Widen(argv[++i]);
        } else if (a == "--rect" && i + 1 < argc) {
            int l = 0, t = 0, w = 0, h = 0;
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &l, &t, &w, &h) != 4 || w <= 0 || h <= 0) {
                std::fputs("corvane-host: --rect wants L,T,W,H\n", stderr);
                return 2;
            }
            outer = RECT{l, t, l + w, t + h};
        } else if (a == "--no-start") {
            start = false;
        } else {
            std::fprintf(stderr, "corvane-host: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    // Whatever happens to this program, the preview does not outlive it.
    host.job = CreateJobObjectW(nullptr, nullptr);
    if (host.job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(host.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    host.window = MakeWindow(outer, true);
    if (!host.window) {
        std::fprintf(stderr, "corvane-host: cannot make the host window (%lu)\n", GetLastError());
        return 1;
    }
    if (start) {
        Run(host, "start");
        Say("end");
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        const bool more = Run(host, line);
        Say("end");
        if (!more) break;
    }
    if (host.process && WaitForSingleObject(host.process, 0) != WAIT_OBJECT_0) TerminateProcess(host.process, 99);
    return 0;
}
