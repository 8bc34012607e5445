// The errors the engine raises. Their messages are the texts users see in the error box: the
// file services' texts are fixed and built here; a message the engine writes itself is built
// where the failure is found and names what is broken and where.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace JFLFile {

// Base of everything the engine raises, with what a front end may add to the message: the file
// the error concerns (where the message itself may not name it) and the platform's error number.
class EJFLError : public std::runtime_error {
  public:
    explicit EJFLError(const std::string& message, std::string path = "", int errorCode = 0)
        : std::runtime_error(message), Path(std::move(path)), ErrorCode(errorCode) {}
    std::string Path;   // the file or directory concerned; "" when none or unknown
    int ErrorCode = 0;  // the platform's error number, 0 when unknown
};

// Byte streams on files.
class EStreamError : public EJFLError {
  public:
    using EJFLError::EJFLError;
};
class EFOpenError : public EStreamError {  // "Unable to open file "%s""
  public:
    explicit EFOpenError(const std::string& path, int errorCode = 0);
};
class EFCreateError : public EStreamError {  // "Unable to create file "%s""
  public:
    explicit EFCreateError(const std::string& path, int errorCode = 0);
};
class EWriteError : public EStreamError {  // "Stream write error"
  public:
    explicit EWriteError(std::string path = "", int errorCode = 0);
};
class EReadError : public EStreamError {  // "Stream read error"
  public:
    explicit EReadError(std::string path = "", int errorCode = 0);
};

// Text files and directories: the run-time I/O errors, by cause.
class EInOutError : public EJFLError {
  public:
    EInOutError(const std::string& message, int errorCode, std::string path = "");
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

// A name that an entry of the archive bears already, given to an added or renamed member.
class EJFLNameTaken : public EJFLError {
  public:
    using EJFLError::EJFLError;
};

// An archive read earlier that is another file now, or changed, when it is opened again to read
// more of it: the table in hand no longer describes it.
class EJFLArchiveChanged : public EJFLError {
  public:
    explicit EJFLArchiveChanged(const std::string& path);
};

// A command that the user stopped (Ctrl-C, a request to terminate, a window's Escape):
// "Interrupted".
class EJFLInterrupted : public EJFLError {
  public:
    explicit EJFLInterrupted(int signal);
    int Signal;  // the signal number that asked for it; 0 for a cancellation (TJFLCancelScope)
};

// The error's text for people who can act on it: its own text, then in parentheses the file
// it concerns where the text does not name it, and "in use by another program" where that is
// the cause, or else for a stream's error the system's own words for the cause ("No space left
// on device"; not for a file or folder that does not exist, which the path shows). The command
// line and the archive window say errors this way; the main window keeps the engine's texts.
std::string ExplainedError(const std::exception& error);

// The exact texts of the run-time I/O errors.
inline constexpr const char* kInvalidFilename = "Invalid filename";
inline constexpr const char* kAccessDenied = "Access denied";
inline constexpr const char* kDiskFull = "Disk Full";
inline constexpr const char* kTooManyOpenFiles = "Too many open files";
// "Unknown Run-Time error : %3.3d" with the platform's error number.
std::string UnknownRunTimeErrorText(int errorCode);

}  // namespace JFLFile
