// The errors the engine raises. Their messages are the texts users see in the error box,
// so they are built here and nowhere else.
#pragma once

#include <stdexcept>
#include <string>

namespace JFLFile {

// Base of everything the engine raises.
class EJFLError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Byte streams on files.
class EStreamError : public EJFLError {
  public:
    using EJFLError::EJFLError;
};
class EFOpenError : public EStreamError {  // "Unable to open file "%s""
  public:
    explicit EFOpenError(const std::string& path, int errorCode = 0);
    int ErrorCode;  // the platform's error number, 0 when unknown
};
class EFCreateError : public EStreamError {  // "Unable to create file "%s""
  public:
    explicit EFCreateError(const std::string& path, int errorCode = 0);
    int ErrorCode;  // the platform's error number, 0 when unknown
};
class EWriteError : public EStreamError {  // "Stream write error"
  public:
    explicit EWriteError(std::string path = "", int errorCode = 0);
    std::string Path;  // the file being written, for messages that name it
    int ErrorCode;     // the platform's error number, 0 when unknown
};
class EReadError : public EStreamError {  // "Stream read error"
  public:
    explicit EReadError(std::string path = "", int errorCode = 0);
    std::string Path;  // the file being read, for messages that name it
    int ErrorCode;     // the platform's error number, 0 when unknown
};

// Text files and directories: the run-time I/O errors, by cause.
class EInOutError : public EJFLError {
  public:
    EInOutError(const std::string& message, int errorCode, std::string path = "");
    int ErrorCode;     // the platform's error number
    std::string Path;  // the file or directory concerned, for messages that name it
};

// A count that cannot size the table.
class ERangeError : public EJFLError {  // "Range check error"
  public:
    ERangeError();
};

// An archive whose content cannot be what it claims; the message names the archive and
// what is wrong with it.
class EJFLDamagedError : public EJFLError {
  public:
    using EJFLError::EJFLError;
};

// A command that the user stopped (Ctrl-C, a request to terminate): "Interrupted".
class EJFLInterrupted : public EJFLError {
  public:
    explicit EJFLInterrupted(int signal);
    int Signal;  // the signal number that asked for it
};

// The exact texts of the run-time I/O errors.
inline constexpr const char* kInvalidFilename = "Invalid filename";
inline constexpr const char* kAccessDenied = "Access denied";
inline constexpr const char* kDiskFull = "Disk Full";
inline constexpr const char* kTooManyOpenFiles = "Too many open files";
// "Unknown Run-Time error : %3.3d" with the platform's error number.
std::string UnknownRunTimeErrorText(int errorCode);

}  // namespace JFLFile
