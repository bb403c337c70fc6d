// File streams on Win32: CreateFileW with share mode 0, so no other handle can
// be open on the file at the same time. Win32 backend only.
#include <windows.h>

#include "platform/FileStream.h"
#include "wide.h"
#include "../common/fault_points.h"

// Holds one file handle from construction until Close. The constructor either opens the file or
// throws; Close resets the handle to INVALID_HANDLE_VALUE, after which Read and Write return 0
// without touching the system.
struct TFileStream::Native {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

TFileStream::TFileStream(const String& fileName, unsigned short mode) : FNative(new Native) {
    const std::wstring path = platform::win32::Widen(fileName);
    // fmCreate empties an existing file and allows writing; every other mode opens an existing
    // file for reading only.
    const bool create = mode == fmCreate;
    FNative->handle = create ? CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr)
                             : CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (FNative->handle == INVALID_HANDLE_VALUE) {
        // Fetched before the message is built, since calls made there may overwrite the last
        // error.
        const int error = static_cast<int>(GetLastError());
        const String text = "\"" + ExpandFileName(fileName) + "\". " + SysErrorMessage(error);
        if (create) throw EFCreateError("Cannot create file " + text);
        throw EFOpenError("Cannot open file " + text);
    }
}

TFileStream::~TFileStream() { Close(); }

bool TFileStream::Close() {
    if (FNative->handle == INVALID_HANDLE_VALUE) return true;
    bool closed = CloseHandle(FNative->handle) != 0;
    // Forgotten even when closing failed, so a second Close, such as the destructor's, returns
    // true and closes nothing twice.
    FNative->handle = INVALID_HANDLE_VALUE;
    if (platform::faults::TakeFileCloseFault()) {
        SetLastError(ERROR_NETNAME_DELETED);
        closed = false;
    }
    return closed;
}

int TFileStream::Read(void* buffer, int count) {
    DWORD done = 0;
    // End of file, a failed read, a closed stream and a count of 0 or less all give 0.
    if (count <= 0 || FNative->handle == INVALID_HANDLE_VALUE || !ReadFile(FNative->handle, buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
    return static_cast<int>(done);
}

int TFileStream::Write(const void* buffer, int count) {
    DWORD done = 0;
    // The fault is asked for only when a write would really be attempted.
    if (count > 0 && FNative->handle != INVALID_HANDLE_VALUE && platform::faults::TakeFileWriteFault()) {
        SetLastError(ERROR_DISK_FULL);
        return 0;
    }
    if (count <= 0 || FNative->handle == INVALID_HANDLE_VALUE || !WriteFile(FNative->handle, buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
    return static_cast<int>(done);
}
