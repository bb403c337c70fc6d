// The settings file: one byte beside the executable holding the rotation flag.
// Uses only the portable platform headers.
#include "platform/Application.h"
#include "platform/FileStream.h"
#include "platform/SysUtils.h"
#include "TCorvane.h"

String SettingsPathFor(const String& exeName) {
    String dir = ExtractFileDir(exeName);
    if (dir.empty() || dir.back() != PathDelim) dir += PathDelim;
    return dir + "Corvane.ini";
}

void TCorvane::LoadSettings() {
    if (!FileExists(FIniFile)) {
        FRotation = 1;
        return;
    }
    TFileStream file(FIniFile, fmOpenRead);
    file.Read(&FRotation, 1);  // an empty file or a failed read leaves the flag as it was
}

void TCorvane::SaveSettings() {
    TFileStream file(FIniFile, fmCreate);
    // A byte that did not reach the file (disk full, a quota, a device gone)
    // is an error the user must see, not a setting silently lost.
    const bool written = file.Write(&FRotation, 1) == 1;
    const bool closed = file.Close();
    if (!written || !closed) throw EWriteError("Stream write error");
}
