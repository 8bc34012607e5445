/*
 * Builds the texts of the engine's errors and, in ExplainedError, adds what a text leaves out.
 * Some errors name their path in the message while the stream read and write errors only carry it,
 * so the explanation looks at both before adding anything.
 */
#include "jfl/JFLErrors.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "Platform.h"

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

std::string ExplainedError(const std::exception& error) {
    const std::string message = error.what();
    std::vector<std::string> details;
    if (const auto* e = dynamic_cast<const EJFLError*>(&error)) {
        // The path is added only if the message does not already contain it, so an open error does
        // not show it twice.
        if (!e->Path.empty() && message.find(e->Path) == std::string::npos)
            details.push_back("\"" + e->Path + "\"");
        if (e->ErrorCode != 0 && platform::IsHeldElsewhere(e->ErrorCode))
            details.push_back("in use by another program");
        // The streams' texts do not say why; a file or folder that is not there the path shows.
        else if (e->ErrorCode != 0 && dynamic_cast<const EStreamError*>(&error) &&
                 !platform::IsNotFound(e->ErrorCode))
            details.push_back(platform::SystemErrorText(e->ErrorCode));
    }
    // Details go into one pair of brackets, separated by commas: a write error on a.jfl held
    // elsewhere reads: Stream write error ("a.jfl", in use by another program). Without details
    // the message stays as it is.
    std::string text = message;
    for (std::size_t i = 0; i < details.size(); ++i)
        text += (i == 0 ? " (" : ", ") + details[i] + (i + 1 == details.size() ? ")" : "");
    return text;
}

std::string UnknownRunTimeErrorText(int errorCode) {
    // At least three digits are printed, so 5 becomes 005; the text with the longest int still
    // fits the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", errorCode);
    return text;
}

}  // namespace JFLFile
