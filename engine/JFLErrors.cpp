#include "JFLErrors.h"

#include <cstdio>

namespace JFLFile {

EFOpenError::EFOpenError(const std::string& path, int errorCode)
    : EStreamError("Unable to open file \"" + path + "\""), ErrorCode(errorCode) {}

EFCreateError::EFCreateError(const std::string& path, int errorCode)
    : EStreamError("Unable to create file \"" + path + "\""), ErrorCode(errorCode) {}

EWriteError::EWriteError() : EStreamError("Stream write error") {}

EReadError::EReadError() : EStreamError("Stream read error") {}

EInOutError::EInOutError(const std::string& message, int errorCode)
    : EJFLError(message), ErrorCode(errorCode) {}

ERangeError::ERangeError() : EJFLError("Range check error") {}

std::string UnknownRunTimeErrorText(int errorCode) {
    char text[64];
    std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", errorCode);
    return text;
}

}  // namespace JFLFile
