// What kelvorn-cli prints for people: any text that may carry a name from an archive is made
// safe for a terminal, and an error says what the user can act on.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace kelvorn_cli {

// The text with every byte a terminal would act on or could not show written as a visible
// escape ("\x1b"): control bytes, DEL, and on systems whose terminals take UTF-8 the C1
// controls and every byte that is not valid UTF-8. Everything else stays as it is.
std::string Printable(std::string_view text);

// The line kelvorn-cli prints for an error (after "kelvorn-cli: "): JFLFile::ExplainedError,
// Printable.
std::string ErrorText(const std::exception& error);

// The line kelvorn-cli prints (after "kelvorn-cli: ") when an archive it replaced could not
// keep its owner or group: `notKept` as TFileStream::OwnerOrGroupNotKept gives it; "" when it
// kept both. Printable.
std::string NotKeptText(const std::string& archive, const std::string& notKept);

// The exit status for an error: 128 + the signal's number for an interrupted command, else
// `failure` (1, or 2 for diff: ErrorExitCode).
int ExitCodeFor(const std::exception& error, int failure);

}  // namespace kelvorn_cli
