// Files opened without sharing, read and written as byte streams. Portable header.
#pragma once

#include <memory>

#include "Classes.h"
#include "SysUtils.h"

enum : unsigned short {
    fmOpenRead = 0x0000,  // an existing file, for reading
    fmCreate = 0xFF00,    // a new or emptied file, for reading and writing
};

class TFileStream : public TObject {
public:
    // Opens without sharing: fails while another handle is open on the file,
    // and keeps others out while open. Raises EFOpenError "Cannot open file
    // "%s". %s" or EFCreateError "Cannot create file "%s". %s".
    TFileStream(const String& fileName, unsigned short mode);
    ~TFileStream() override;  // closes the file

    // Transfer up to count bytes at the current position; the number
    // transferred, 0 on an error. They never raise.
    int Read(void* buffer, int count);
    int Write(const void* buffer, int count);

    // Closes the file now. False when the system reports that the close
    // failed (what was written may not have reached the file). Never raises;
    // after it the stream transfers nothing and the destructor closes nothing.
    bool Close();

    struct Native;

private:
    std::unique_ptr<Native> FNative;
};
