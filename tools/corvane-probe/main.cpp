// corvane-probe: looks at and drives the windows of other programs the way
// Windows sees them, for tests and for checking a build by hand. Reads one
// command per line (fields separated by tabs) from standard input, or takes
// one command from its arguments, and answers each with lines ending in "end".
// Windows only; depends on nothing of the program it probes.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "command.h"
#include "monitors.h"
#include "process_windows.h"
#include "stats.h"
#include "text.h"
#include "window_thread.h"

using namespace corvane::tools;
using probe::Field;
using probe::Fields;

namespace {

// The window's text as one field: tabs and line ends made blanks.
std::string FieldText(HWND window) {
    std::string text = TextOf(window);
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// hwnd, class, text, visible, enabled, parent, owner, left,top,right,bottom, pid
std::string Describe(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const bool child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
    return Number(window) + "\t" + ClassOf(window) + "\t" + FieldText(window) + "\t" +
           (IsWindowVisible(window) ? "visible" : "hidden") + "\t" + (IsWindowEnabled(window) ? "enabled" : "disabled") +
           "\t" + Number(child ? GetParent(window) : nullptr) + "\t" + Number(GetWindow(window, GW_OWNER)) + "\t" + Rect(r) + "\t" +
           std::to_string(pid);
}

BOOL CALLBACK SayChild(HWND window, LPARAM) {
    Say(Describe(window));
    return TRUE;
}

std::map<DWORD, HANDLE> processes;
std::map<std::string, HANDLE> heldFiles;

// The settings-changed notices (WM_SETTINGCHANGE) that host windows have
// received, by the number of the setting, until asked for.
std::mutex settingChangesLock;
std::vector<WPARAM> settingChanges;

// Host windows live on a thread of their own that answers their messages,
// as the screen-saver host's window would.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE) {
        std::lock_guard<std::mutex> lock(settingChangesLock);
        settingChanges.push_back(wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeHost(int width, int height) {
    return MakeOnOwnThread([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"CorvaneProbeHost";
        RegisterClassW(&wc);
        return CreateWindowExW(0, L"CorvaneProbeHost", L"Corvane probe host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                               40, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    });
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}


DWORD Pid(const Fields& f, std::size_t i) { return static_cast<DWORD>(std::strtoul(Field(f, i).c_str(), nullptr, 10)); }

// start EXE RAW-ARGUMENTS: the command line is the quoted program name, a
// blank and the arguments exactly as given.
void Start(const Fields& f) {
    std::wstring line = L"\"" + Widen(Field(f, 1)) + L"\"";
    if (f.size() > 2) line += L" " + Widen(Field(f, 2));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Say(LastError());
    } else {
        CloseHandle(pi.hThread);
        processes[pi.dwProcessId] = pi.hProcess;
        Say("pid " + std::to_string(pi.dwProcessId));
    }
}

// windows PID: the process's windows.
void Windows(const Fields& f) {
    for (HWND w : WindowsOf(Pid(f, 1))) Say(Describe(w));
}

// await PID CLASS TIMEOUT-MS: the first window of that class in the process.
void Await(const Fields& f) {
    const DWORD pid = Pid(f, 1);
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::strtoul(Field(f, 3).c_str(), nullptr, 10));
    for (;;) {
        for (HWND w : WindowsOf(pid))
            if (ClassOf(w) == Field(f, 2)) return Say(Describe(w));
        if (static_cast<LONG>(GetTickCount() - deadline) > 0) return Say("timeout");
        Sleep(50);
    }
}

// wait PID TIMEOUT-MS: the exit code of a process this probe started.
void Wait(const Fields& f) {
    const DWORD pid = Pid(f, 1);
    HANDLE process = processes.count(pid) ? processes[pid] : OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    DWORD code = 0;
    if (!process) Say(LastError());
    else if (WaitForSingleObject(process, static_cast<DWORD>(std::strtoul(Field(f, 2).c_str(), nullptr, 10))) != WAIT_OBJECT_0)
        Say("timeout");
    else if (GetExitCodeProcess(process, &code)) Say("exit " + std::to_string(code));
    else Say(LastError());
}

// kill PID
void Kill(const Fields& f) {
    const DWORD pid = Pid(f, 1);
    HANDLE process = processes.count(pid) ? processes[pid] : OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    Say(process && TerminateProcess(process, 99) ? "killed" : LastError());
}

// post|send HWND MESSAGE WPARAM LPARAM (numbers, 0x for hexadecimal)
struct Message {
    HWND window;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

Message MessageOf(const Fields& f) {
    return {ToWindow(Field(f, 1)), static_cast<UINT>(std::strtoul(Field(f, 2).c_str(), nullptr, 0)),
            static_cast<WPARAM>(std::strtoull(Field(f, 3).c_str(), nullptr, 0)),
            static_cast<LPARAM>(std::strtoll(Field(f, 4).c_str(), nullptr, 0))};
}

void Post(const Fields& f) {
    const Message m = MessageOf(f);
    Say(PostMessageW(m.window, m.msg, m.wp, m.lp) ? "ok" : LastError());
}

void Send(const Fields& f) {
    const Message m = MessageOf(f);
    DWORD_PTR result = 0;
    Say(SendMessageTimeoutW(m.window, m.msg, m.wp, m.lp, SMTO_ABORTIFHUNG, 5000, &result)
            ? "result " + std::to_string(result)
            : LastError());
}

// message-windows PID: the process's hidden message-only windows, which no
// enumeration of the desktop finds.
void MessageWindows(const Fields& f) {
    const DWORD pid = Pid(f, 1);
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr));) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid) Say(Describe(w));
    }
}

// describe HWND
void DescribeWindow(const Fields& f) { Say(Describe(ToWindow(Field(f, 1)))); }

// children HWND: the direct and indirect children of a window.
void Children(const Fields& f) { EnumChildWindows(ToWindow(Field(f, 1)), SayChild, 0); }

// host WIDTH HEIGHT: a visible top-level window of this process that answers its messages.
void Host(const Fields& f) {
    HWND w = MakeHost(std::atoi(Field(f, 1).c_str()), std::atoi(Field(f, 2).c_str()));
    Say(w ? "host " + Number(w) : LastError());
}

void Foreground(const Fields&) { Say("foreground " + Number(GetForegroundWindow())); }

// activate HWND: makes a window of any process the foreground window, with
// the keyboard, as a click on it would; answers the foreground window then.
void Activate(const Fields& f) {
    SetForegroundWindow(ToWindow(Field(f, 1)));
    Foreground(f);
}

// client HWND: the client area in screen coordinates and the window's styles.
void Client(const Fields& f) {
    HWND w = ToWindow(Field(f, 1));
    RECT r{};
    if (!IsWindow(w) || !GetClientRect(w, &r)) return Say(LastError());
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
    char styles[64];
    std::snprintf(styles, sizeof styles, " style 0x%08lX exstyle 0x%08lX",
                  static_cast<unsigned long>(GetWindowLongPtrW(w, GWL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongPtrW(w, GWL_EXSTYLE)));
    Say("client " + Rect(r) + styles);
}

// focus HWND: the keyboard focus and the active window of the thread that owns HWND.
void Focus(const Fields& f) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(ToWindow(Field(f, 1)), nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info)) Say(LastError());
    else Say("focus " + Number(info.hwndFocus) + " active " + Number(info.hwndActive));
}

// hold PATH: opens the file (made if missing) with no sharing until "release PATH".
void Hold(const Fields& f) {
    HANDLE h = CreateFileW(Widen(Field(f, 1)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Say(LastError());
    heldFiles[Field(f, 1)] = h;
    Say("held");
}

// release PATH
void Release(const Fields& f) {
    auto it = heldFiles.find(Field(f, 1));
    if (it != heldFiles.end()) {
        CloseHandle(it->second);
        heldFiles.erase(it);
    }
    Say("released");
}

// setting-changes: the setting numbers of the WM_SETTINGCHANGE notices the
// host windows received since the last time asked.
void SettingChanges(const Fields&) {
    std::lock_guard<std::mutex> lock(settingChangesLock);
    std::string seen = "setting-changes";
    for (WPARAM setting : settingChanges) seen += " " + std::to_string(setting);
    settingChanges.clear();
    Say(seen);
}

void ScreenSaverRunning(const Fields&) {
    BOOL running = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    Say(running ? "running 1" : "running 0");
}

// modules PID: the full path of every module loaded in a process, one per line.
void Modules(const Fields& f) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, Pid(f, 1));
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!process || !EnumProcessModules(process, modules, sizeof modules, &bytes)) {
        Say(LastError());
    } else {
        for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 1024; ++i) {
            wchar_t path[MAX_PATH] = {};
            if (GetModuleFileNameExW(process, modules[i], path, MAX_PATH)) Say("module " + Narrow(path));
        }
    }
    if (process) CloseHandle(process);
}

// stats PID: memory, threads and handles of a process (see stats.h).
void Stats(const Fields& f) { Say(probe::ProcessStats(std::strtoul(Field(f, 1).c_str(), nullptr, 10))); }

// The commands but quit; the monitors' are in monitors.cpp.
const probe::Command kCommands[] = {
    {"start", Start},
    {"windows", Windows},
    {"await", Await},
    {"wait", Wait},
    {"kill", Kill},
    {"post", Post},
    {"send", Send},
    {"message-windows", MessageWindows},
    {"describe", DescribeWindow},
    {"children", Children},
    {"host", Host},
    {"foreground", Foreground},
    {"activate", Activate},
    {"client", Client},
    {"focus", Focus},
    {"hold", Hold},
    {"release", Release},
    {"setting-changes", SettingChanges},
    {"screensaver-running", ScreenSaverRunning},
    {"modules", Modules},
    {"stats", Stats},
};

// The command that the word names, or null.
const probe::Command* Find(const std::string& word) {
    for (const probe::Command& command : kCommands)
        if (word == command.name) return &command;
    for (const probe::Command& command : probe::MonitorCommands())
        if (word == command.name) return &command;
    return nullptr;
}

// Runs one command; false for "quit".
bool Run(const Fields& f) {
    if (f[0] == "quit") return false;
    if (const probe::Command* command = Find(f[0])) command->run(f);
    else Say("error unknown command " + f[0]);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::vector<std::string> fields(argv + 1, argv + argc);
        Run(fields);
        Say("end");
        return 0;
    }
    // Lines of any length (command lines of tens of thousands of characters).
    char buffer[8192];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        line += buffer;
        if (line.back() != '\n' && !std::feof(stdin)) continue;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        const bool more = Run(Split(line));
        line.clear();
        Say("end");
        if (!more) break;
    }
    return 0;
}
