#include "JFLErrors.h"

#include <cstdio>
#include <utility>

namespace JFLFile {

EFOpenError::EFOpenError(const std::string& path, int errorCode)
    : EStreamError("Unable to open file \"" + path + "\"", path, errorCode) {}

EFCreateError::EFCreateError(const std::string& path, int errorCode)
    : EStreamError("Unable to create file \"" + path + "\"", path, errorCode) {}

EWriteError::EWriteError(std::string path, int errorCode)
    : EStreamError("Stream write error", std::move(path), errorCode) {}

EReadError::EReadError(std::string path, int errorCode)
    : EStreamError("Stream read error", std::move(path), errorCode) {}

EInOutError::EInOutError(const std::string& message, int errorCode, std::string path)
    : EJFLError(message, std::move(path), errorCode) {}

EJFLArchiveChanged::EJFLArchiveChanged(const std::string& path)
    : EJFLError("\"" + path + "\" has changed since it was read", path) {}

EJFLInterrupted::EJFLInterrupted(int signal) : EJFLError("Interrupted"), Signal(signal) {}

ERangeError::ERangeError() : EJFLError("Range check error") {}

std::string UnknownRunTimeErrorText(int errorCode) {
    char text[64];
    std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", errorCode);
    return text;
}

}  // namespace JFLFile
