// Strings, exceptions and the small system routines of the platform layer:
// paths, files, error texts, number conversion, the command line.
// Portable: no operating-system header may be included here.
#pragma once

#include <exception>
#include <string>

// Text is UTF-8 throughout; the Windows backend converts at the API boundary.
using String = std::string;

// The base exception class: every failure the program reports carries a message.
class Exception : public std::exception {
public:
    explicit Exception(String message) : FMessage(std::move(message)) {}
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    String FMessage;
};

class EThread : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EOutOfMemory : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };

// The characters that end a directory in a path: "\" and ":" on Windows, "/" elsewhere.
extern const char PathDelim;

// Directory part of a path: cut at the last path or drive delimiter; one
// trailing "\" is dropped unless it follows another delimiter, so
// "C:\Savers\a.scr" gives "C:\Savers" and "C:\a.scr" gives "C:\".
String ExtractFileDir(const String& path);

// True when a file, not a directory, exists at the path (links are followed).
bool FileExists(const String& path);

// The path made absolute against the current directory.
String ExpandFileName(const String& path);

// The operating system's text for an error code, without trailing blanks,
// control characters and full stops.
String SysErrorMessage(int errorCode);

// The calling thread's last operating-system error code.
int GetLastOSError();

// Only the 26 ASCII capitals become small letters.
String LowerCase(const String& s);

// Decimal (optionally signed) or "$"/"0x" hexadecimal text to a 32-bit integer;
// anything else raises EConvertError "''%s'' is not a valid integer value".
int StrToInt(const String& s);

// Arguments after the program name, split and unquoted by the platform's rule.
int ParamCount();
String ParamStr(int index);
