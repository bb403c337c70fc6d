// A host window in another program, for tests of what the Windows backend
// hears of windows it does not own: corvane-host, started without a preview,
// asked for its window, and ended from here. Win32 test code only.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

class ForeignHost {
public:
    // `relativePath`: corvane-host from this program's folder.
    explicit ForeignHost(const char* relativePath) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr;
        if (!CreatePipe(&childIn, &FIn, &inherit, 0)) return;
        if (!CreatePipe(&FOut, &childOut, &inherit, 0)) {
            CloseHandle(childIn);
            return;
        }
        SetHandleInformation(FIn, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(FOut, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = childIn;
        start.hStdOutput = childOut;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string command = "\"" + Beside(relativePath) + "\" --no-start";
        PROCESS_INFORMATION process{};
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
            FProcess = process.hProcess;
            CloseHandle(process.hThread);
        }
        CloseHandle(childIn);
        CloseHandle(childOut);
        if (!FProcess) return;
        // "host HWND outer ..."
        const std::string answer = Ask("host");
        if (answer.rfind("host ", 0) == 0)
            FWindow = reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::strtoll(answer.c_str() + 5, nullptr, 10)));
    }
    ~ForeignHost() {
        End();
        if (FIn) CloseHandle(FIn);
        if (FOut) CloseHandle(FOut);
    }
    ForeignHost(const ForeignHost&) = delete;
    ForeignHost& operator=(const ForeignHost&) = delete;

    HWND Window() const { return FWindow; }
    // The program ends at once, as one that crashes or is killed does,
    // taking its windows with it.
    void End() {
        if (!FProcess) return;
        TerminateProcess(FProcess, 9);
        WaitForSingleObject(FProcess, 10000);
        CloseHandle(FProcess);
        FProcess = nullptr;
    }

private:
    static std::string Beside(const char* relativePath) {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string full(path);
        full = full.substr(0, full.find_last_of("\\/") + 1) + relativePath;
        for (char& c : full)
            if (c == '/') c = '\\';
        return full;
    }
    // A command and the first line of its answer (the rest, up to "end", read
    // and dropped).
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        DWORD written = 0;
        if (!WriteFile(FIn, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return {};
        std::string first, current;
        char c = 0;
        DWORD got = 0;
        while (ReadFile(FOut, &c, 1, &got, nullptr) && got == 1) {
            if (c == '\r') continue;
            if (c != '\n') {
                current += c;
                continue;
            }
            if (current == "end") break;
            if (first.empty()) first = current;
            current.clear();
        }
        return first;
    }

    HANDLE FIn = nullptr, FOut = nullptr, FProcess = nullptr;
    HWND FWindow = nullptr;
};
