// corvane-host: plays the screen-saver host for the live preview. Makes a host
// window with a border, starts "Corvane.scr /p <handle>" and drives it from
// commands on standard input. Windows only; depends on nothing of the saver.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "process_windows.h"
#include "text.h"
#include "window_thread.h"

using namespace corvane::tools;

namespace {

// The host window answers its messages on a thread of its own, because main's thread spends its
// time blocked on standard input or waiting in a command. Run splits each input line, looks its
// first word up in kCommands and passes the function the one Host that main owns; commands run one
// after another on main's thread, so Host needs no lock. Preview, Target and Box search the other
// process's windows afresh on each call, since those come and go at their own pace. Commands write
// their answers with Say, and main adds the closing "end".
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

// Asks the host window to destroy itself: DestroyWindow works only on the thread that made the
// window, and commands run on another.
constexpr UINT kDestroyHost = WM_APP + 1;

// The fallback stands in only for a missing field; text that is no number gives 0. Base 0 accepts
// both notations, so "0xF060" and "61536" are the same code.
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
    // Capturing by reference works because MakeOnOwnThread returns only after this function has
    // finished on the new thread.
    return MakeOnOwnThread([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"CorvaneHost";
        // A second call, as "stale" makes, finds the class already registered. That failure needs
        // no check, as the window is then made from the existing class.
        RegisterClassW(&wc);
        // WS_CLIPCHILDREN keeps the host from painting its background over the preview inside it.
        const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
        return CreateWindowExW(0, L"CorvaneHost", L"Corvane host", style, outer.left, outer.top,
                               outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    });
}

// What the commands share. process and pid are set together by Start and stay set after the
// preview has ended, until the next start. The open process handle keeps the exit code readable
// and keeps Windows from giving the pid to another process.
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

// Returning FALSE stops the enumeration at the first match. EnumChildWindows also visits nested
// windows, and a parent comes before its own children, so the preview's outer window is met before
// anything inside it.
BOOL CALLBACK FindChild(HWND window, LPARAM data) {
    auto* s = reinterpret_cast<ChildSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s->pid || GetParent(window) == nullptr) return TRUE;
    s->found = window;
    return FALSE;
}

HWND Preview(const Host& host) {
    // With nothing started or the host destroyed there can be no child to find, and callers then
    // take the null as "no preview".
    if (!host.pid || !IsWindow(host.window)) return nullptr;
    ChildSearch search{host.pid, nullptr};
    EnumChildWindows(host.window, FindChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Goes by the style bit rather than GetParent, which also returns the owner of an owned popup.
// Such a popup counts as top-level here.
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

// The counterpart of Target: it picks just the windows that Target passes over, since #32770 is
// the class Windows gives its dialogs, message boxes included.
HWND Box(const Host& host) {
    for (HWND w : WindowsOf(host.pid))
        if (!IsChild(w) && IsWindowVisible(w) && ClassOf(w) == "#32770") return w;
    return nullptr;
}

BOOL CALLBACK SayText(HWND window, LPARAM) {
    const std::string text = TextOf(window);
    // A message box shows its message in a Static control. Its icon is a Static too but has no
    // text, and its buttons are of another class, so neither is reported.
    if (ClassOf(window) == "Static" && !text.empty()) Say("text " + text);
    return TRUE;
}

void Start(Host& host, const std::wstring& arguments) {
    if (host.process) {
        // A timeout of 0 only asks whether the process has ended. One that still runs keeps its
        // handle and pid, so the other commands go on working with it.
        if (WaitForSingleObject(host.process, 0) != WAIT_OBJECT_0) {
            Say("error the preview still runs");
            return;
        }
        CloseHandle(host.process);
        host.process = nullptr;
        host.pid = 0;
    }
    // The quotes keep a path with blanks in one piece. The arguments are appended unquoted, so the
    // saver receives them as they were given.
    std::wstring line = L"\"" + host.scr + L"\" /p";
    if (!arguments.empty()) line += L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. Started suspended, the process runs none of its code before it is in the job;
    // whatever it launches later then belongs to the job as well.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
        Say(LastError());
        return;
    }
    if (host.job) AssignProcessToJobObject(host.job, pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    host.process = pi.hProcess;
    host.pid = pi.dwProcessId;
    Say("pid " + std::to_string(pi.dwProcessId));
}

// The two ways answer differently: "ok" says only that a posted message was queued, while a sent
// one waits up to 5 s for the window and gives its result. A timeout is answered as an error.
void Deliver(HWND target, UINT message, WPARAM wParam, bool post) {
    if (!target) {
        Say("error no preview");
        return;
    }
    if (post) {
        Say(PostMessageW(target, message, wParam, 0) ? "ok" : LastError());
        return;
    }
    DWORD_PTR result = 0;
    Say(SendMessageTimeoutW(target, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result)
            ? "result " + std::to_string(result)
            : LastError());
}

// Runs of blanks and tabs count as one separator, so "  move  10 20" gives "move", "10", "20". A
// blank line gives no fields.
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

// A missing field reads as empty, which lets commands index freely and fall back to their
// defaults.
std::string Field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

using Args = std::vector<std::string>;

// host: the host window's handle and rectangles.
void SayHost(Host& host, const Args&, const std::string&) {
    RECT outer{}, client{};
    GetWindowRect(host.window, &outer);
    GetClientRect(host.window, &client);
    // Treats the rectangle as two points and moves both from client to screen coordinates.
    // GetClientRect always starts at 0,0, so without this the two rectangles could not be
    // compared.
    MapWindowPoints(host.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    Say("host " + Number(host.window) + " outer " + Rect(outer) + " client " + Rect(client));
}

void StartInHost(Host& host, const Args&, const std::string&) {
    Start(host, std::to_wstring(reinterpret_cast<std::intptr_t>(host.window)));
}

// start-with [TEXT]: everything after the command word, as typed.
void StartWith(Host& host, const Args&, const std::string& line) {
    // Run has matched the first field exactly, so the first hit is the command word itself.
    // "start-with  12 x" passes on "12 x", with the blank inside it kept.
    const std::size_t at = line.find("start-with") + std::strlen("start-with");
    std::string text = line.substr(at);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
    Start(host, Widen(text));
}

void Stale(Host&, const Args&, const std::string&) {
    HWND gone = MakeWindow(RECT{0, 0, 10, 10}, false);
    // Sending, not posting, means the window is already destroyed when its number is reported. The
    // number was a real handle once, not an invented one.
    SendMessageW(gone, kDestroyHost, 0, 0);
    Say("stale " + Number(gone));
}

void AwaitPreview(Host& host, const Args& f, const std::string&) {
    // The tick count wraps to 0 after about 49.7 days, so deadlines are compared by signed
    // difference. Starting at 4294967290 with MS 10, the deadline is 4; at tick 4294967295 the
    // difference is -5 and the wait goes on. Waits must stay below 2^31 ms for this to hold.
    const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
    for (;;) {
        if (HWND preview = Preview(host)) {
            RECT r{};
            GetWindowRect(preview, &r);
            return Say("preview " + Number(preview) + " " + Rect(r) + " " +
                       (IsWindowVisible(preview) ? "visible" : "hidden") + " " + ClassOf(preview));
        }
        // Tested after the search, so even "preview 0" looks once.
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return Say("none");
        Sleep(20);
    }
}

void Windows(Host& host, const Args&, const std::string&) {
    for (HWND w : WindowsOf(host.pid)) {
        RECT r{};
        GetWindowRect(w, &r);
        Say(Number(w) + " " + ClassOf(w) + " " + Rect(r) + " " + (IsWindowVisible(w) ? "visible" : "hidden") + " " +
            (IsChild(w) ? "child" : "top"));
    }
}

void SysCommand(Host& host, const Args& f, const std::string&) {
    // "post" counts only as the third field, so the code has to be given with it. "syscommand
    // post" would send code 0.
    Deliver(Target(host), WM_SYSCOMMAND, static_cast<WPARAM>(ToNumber(Field(f, 1), SC_CLOSE)), Field(f, 2) == "post");
}

void Close(Host& host, const Args& f, const std::string&) { Deliver(Target(host), WM_CLOSE, 0, Field(f, 1) == "post"); }

void ResizePreview(Host& host, const Args& f, const std::string&) {
    HWND preview = Target(host);
    const BOOL ok = preview && SetWindowPos(preview, nullptr, 0, 0, std::atoi(Field(f, 1).c_str()),
                                            std::atoi(Field(f, 2).c_str()), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Say(ok ? "ok" : LastError());
}

// move X Y and resize W H: the host window, keeping its size or its place.
void PlaceHost(Host& host, const Args& f, UINT keep) {
    const int a = std::atoi(Field(f, 1).c_str());
    const int b = std::atoi(Field(f, 2).c_str());
    // The same pair goes in as position and as size, and `keep` makes Windows ignore one of them.
    // For "move 30 40", SWP_NOSIZE leaves 30,40 as the position.
    Say(SetWindowPos(host.window, nullptr, a, b, a, b, keep | SWP_NOZORDER | SWP_NOACTIVATE) ? "ok" : LastError());
}
void Move(Host& host, const Args& f, const std::string&) { PlaceHost(host, f, SWP_NOSIZE); }
void Resize(Host& host, const Args& f, const std::string&) { PlaceHost(host, f, SWP_NOMOVE); }

// hide, minimise and show the host window as a user would, on a window of
// another thread; each answers the window's state.
void ShowHost(Host& host, int show) {
    // ShowWindow returns whether the window was visible before, not whether it succeeded, so the
    // state is asked for afterwards. A minimised window still counts as visible and answers
    // "visible iconic".
    ShowWindow(host.window, show);
    Say(std::string("state ") + (IsWindowVisible(host.window) ? "visible" : "hidden") + " " +
        (IsIconic(host.window) ? "iconic" : "normal"));
}
void Hide(Host& host, const Args&, const std::string&) { ShowHost(host, SW_HIDE); }
void Minimise(Host& host, const Args&, const std::string&) { ShowHost(host, SW_MINIMIZE); }
// SW_SHOW would leave a minimised window minimised; SW_RESTORE brings it back.
void Show(Host& host, const Args&, const std::string&) { ShowHost(host, IsIconic(host.window) ? SW_RESTORE : SW_SHOW); }

// Done by the window's own thread, as a host program would.
void Destroy(Host& host, const Args&, const std::string&) {
    // SendMessageW returns only when the other thread has handled the message, so the check below
    // sees the outcome.
    SendMessageW(host.window, kDestroyHost, 0, 0);
    Say(IsWindow(host.window) ? "error still there" : "destroyed");
}

void Wait(Host& host, const Args& f, const std::string&) {
    if (!host.process) return Say("error nothing started");
    const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
    // Remembers handles, so a window seen in many rounds counts once, and one that has since
    // closed still counts. The list is new for each wait: repeating the command after the exit
    // gives the same code but a fresh count.
    std::vector<HWND> seen;
    for (;;) {
        for (HWND w : WindowsOf(host.pid))
            if (IsWindowVisible(w) && std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
        // The 5 ms wait is also the sampling interval, so a window shown and hidden between two
        // rounds is not counted.
        if (WaitForSingleObject(host.process, 5) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(host.process, &code);
            return Say("exit " + std::to_string(code) + " shown " + std::to_string(seen.size()));
        }
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return Say("timeout");
    }
}

void Top(Host& host, const Args& f, const std::string&) {
    const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
    HWND top = nullptr;
    while (!(top = Target(host)) && static_cast<LONG>(GetTickCount() - deadline) < 0) Sleep(20);
    // Target returns a child of the host first, which ends the loop early. Such a preview is not
    // top-level, so the answer is "none".
    if (!top || Preview(host)) return Say("none");
    RECT r{};
    GetWindowRect(top, &r);
    const LONG_PTR style = GetWindowLongPtrW(top, GWL_STYLE);
    Say("top " + Number(top) + " " + Rect(r) + " " + ClassOf(top) + " " + ((style & WS_POPUP) ? "popup" : "overlapped") +
        " " + ((style & WS_CAPTION) ? "caption" : "borderless"));
}

void AwaitBox(Host& host, const Args& f, const std::string&) {
    const DWORD deadline = GetTickCount() + ToNumber(Field(f, 1), 10000);
    HWND box = nullptr;
    while (!(box = Box(host)) && static_cast<LONG>(GetTickCount() - deadline) < 0) Sleep(20);
    if (!box) return Say("none");
    Say("box " + TextOf(box));
    EnumChildWindows(box, SayText, 0);
}

void Dismiss(Host& host, const Args&, const std::string&) {
    HWND box = Box(host);
    // WM_COMMAND with IDOK is what the dialog gets when its OK button is pressed. It is posted, so
    // "ok" may be answered before the box has closed.
    Say(box && PostMessageW(box, WM_COMMAND, IDOK, 0) ? "ok" : "error no box");
}

void Kill(Host& host, const Args&, const std::string&) {
    // TerminateProcess only begins the ending; a following "wait" shows when the process is gone,
    // with exit code 99.
    Say(host.process && TerminateProcess(host.process, 99) ? "killed" : LastError());
}

// The commands kHelp lists, but quit.
const struct {
    const char* name;
    // fields[0] is the command word, so arguments begin at 1. `line` is the input as typed, for a
    // command that must keep its blanks.
    void (*run)(Host& host, const Args& fields, const std::string& line);
} kCommands[] = {
    {"host", SayHost},
    {"start", StartInHost},
    {"start-with", StartWith},
    {"stale", Stale},
    {"preview", AwaitPreview},
    {"windows", Windows},
    {"syscommand", SysCommand},
    {"close", Close},
    {"resize-preview", ResizePreview},
    {"move", Move},
    {"resize", Resize},
    {"hide", Hide},
    {"minimise", Minimise},
    {"show", Show},
    {"destroy", Destroy},
    {"wait", Wait},
    {"top", Top},
    {"box", AwaitBox},
    {"dismiss", Dismiss},
    {"kill", Kill},
};

// Runs one command; false for "quit".
bool Run(Host& host, const std::string& line) {
    const Args f = Fields(line);
    if (f.empty()) return true;
    // Handled apart from the table, whose functions return nothing and so could not end the loop
    // in main.
    if (f[0] == "quit") {
        if (host.process && WaitForSingleObject(host.process, 0) != WAIT_OBJECT_0) TerminateProcess(host.process, 99);
        return false;
    }
    for (const auto& command : kCommands) {
        if (f[0] == command.name) {
            command.run(host, f, line);
            return true;
        }
    }
    Say("error unknown command " + f[0]);
    return true;
}

std::wstring DefaultScr() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    const std::size_t slash = dir.find_last_of(L"\\/");
    // Keeps the separator, so "C:\tools\corvane-host.exe" leads to "C:\tools\Corvane.scr".
    dir = slash == std::wstring::npos ? std::wstring() : dir.substr(0, slash + 1);
    return dir + L"Corvane.scr";
}

}  // namespace

int main(int argc, char** argv) {
    Host host;
    host.scr = DefaultScr();
    // The help's default 100,100,240,180 as edges: 100 + 240 = 340 and 100 + 180 = 280.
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
            // An option that needs a value but comes last is refused here too, because its branch
            // above requires a following argument.
            std::fprintf(stderr, "corvane-host: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    // Whatever happens to this program, the preview does not outlive it.
    host.job = CreateJobObjectW(nullptr, nullptr);
    if (host.job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // Windows kills the job's processes when the last handle to the job closes. This program
        // holds the only one, not inherited by the preview, and the system closes it however the
        // program ends.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(host.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    host.window = MakeWindow(outer, true);
    if (!host.window) {
        std::fprintf(stderr, "corvane-host: cannot make the host window (%lu)\n", GetLastError());
        return 1;
    }
    if (start) {
        // Goes through the same path as a typed command, so its answer also closes with "end". A
        // failed start is reported there and the program goes on reading commands.
        Run(host, "start");
        Say("end");
    }
    char buffer[4096];
    // A line of more than 4095 characters arrives in pieces, each run as a command of its own.
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // An empty line gets no answer at all, while one of blanks only still gets its "end".
        if (line.empty()) continue;
        const bool more = Run(host, line);
        Say("end");
        if (!more) break;
    }
    // Input can end without "quit", for instance when the driving program closes the pipe; the
    // preview is ended then as well.
    if (host.process && WaitForSingleObject(host.process, 0) != WAIT_OBJECT_0) TerminateProcess(host.process, 99);
    return 0;
}
