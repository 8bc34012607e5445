#include "JFLErrors.h"

#include <cstdio>
#include <utility>

namespace JFLFile {

EFOpenError::EFOpenError(const std::string& path, int errorCode)
    : EStreamError("Unable to open file \"" + path + "\""), ErrorCode(errorCode) {}

EFCreateError::EFCreateError(const std::string& path, int errorCode)
    : EStreamError("Unable to create file \"" + path + "\""), ErrorCode(errorCode) {}

EWriteError::EWriteError(std::string path, int errorCode)
    : EStreamError("Stream write error"), Path(std::move(path)), ErrorCode(errorCode) {}

EReadError::EReadError(std::string path, int errorCode)
    : EStreamError("Stream read error"), Path(std::move(path)), ErrorCode(errorCode) {}

EInOutError::EInOutError(const std::string& message, int errorCode, std::string path)
    : EJFLError(message), ErrorCode(errorCode), Path(std::move(path)) {}

EJFLInterrupted::EJFLInterrupted(int signal) : EJFLError("Interrupted"), Signal(signal) {}

ERangeError::ERangeError() : EJFLError("Range check error") {}

std::string UnknownRunTimeErrorText(int errorCode) {
    char text[64];
    std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", errorCode);
    return text;
}

}  // namespace JFLFile
