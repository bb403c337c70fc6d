// Test build of the screen saver only (never shipped): delivers reports of the
// display's power the way the system does, a WM_POWERBROADCAST with
// PBT_POWERSETTINGCHANGE and a power setting block sent to the program's
// power report window, whenever the test writes a new request into the file
// named by CORVANE_TEST_DISPLAY. A request is one line "SEQUENCE SETTING
// VALUE": SETTING console (the console's display state), monitor (the
// monitor's power) or acdc (the power source, a setting the program does not
// ask for); VALUE the DWORD of the block. After sending, the seam writes
// "SEQUENCE RESULT" (the window procedure's result, or "none" when there was
// no window) into the same path with ".done" appended. Windows only.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "DisplayPower.h"

namespace {

HWND PowerReportWindow() {
    HWND window = nullptr;
    while ((window = FindWindowExW(HWND_MESSAGE, window, DisplayPowerWindowClass, nullptr))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

std::string ReadAll(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        text.assign(buffer, n);
        std::fclose(f);
    }
    return text;
}

std::string Deliver(const char* setting, unsigned long value) {
    // The system's own identifiers (from the SDK's uuid library), never copies
    // of the program's: a wrong identifier in the program fails the test.
    GUID guid = GUID_CONSOLE_DISPLAY_STATE;
    if (std::strcmp(setting, "monitor") == 0) guid = GUID_MONITOR_POWER_ON;
    else if (std::strcmp(setting, "acdc") == 0) guid = GUID_ACDC_POWER_SOURCE;
    else if (std::strcmp(setting, "console") != 0) return "unknown-setting";
    HWND window = PowerReportWindow();
    if (!window) return "none";
    alignas(POWERBROADCAST_SETTING) unsigned char block[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    auto* setting_block = reinterpret_cast<POWERBROADCAST_SETTING*>(block);
    setting_block->PowerSetting = guid;
    setting_block->DataLength = sizeof(DWORD);
    const DWORD data = value;
    std::memcpy(setting_block->Data, &data, sizeof data);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(block),
                             SMTO_NORMAL, 10000, &result))
        return "timeout";
    return std::to_string(result);
}

void Watch(std::string path) {
    // Woken by a change in the request's folder (a second at the most), so
    // that the seam itself costs next to nothing while the program is measured.
    const std::size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    HANDLE change = FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
    std::string seen;
    for (;;) {
        if (change != INVALID_HANDLE_VALUE) {
            WaitForSingleObject(change, 1000);
            FindNextChangeNotification(change);
        } else {
            Sleep(50);
        }
        const std::string request = ReadAll(path);
        if (request.empty() || request == seen) continue;
        seen = request;
        char setting[32] = {};
        unsigned long sequence = 0, value = 0;
        if (std::sscanf(request.c_str(), "%lu %31s %lu", &sequence, setting, &value) != 3) continue;
        const std::string answer = std::to_string(sequence) + " " + Deliver(setting, value) + "\n";
        const std::string done = path + ".done";
        const std::string partial = done + ".part";
        if (FILE* f = std::fopen(partial.c_str(), "wb")) {
            std::fputs(answer.c_str(), f);
            std::fclose(f);
            MoveFileExA(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    }
}

struct DisplaySeam {
    DisplaySeam() {
        const char* path = std::getenv("CORVANE_TEST_DISPLAY");
        if (path && *path) std::thread(Watch, std::string(path)).detach();
    }
} seam;

}  // namespace
