// kelvorn-cli extract ARCHIVE PATTERN... --to DIR: the members whose names match, at once.
#pragma once

#include <cstdio>

#include "CommandLine.h"

namespace kelvorn_cli {

// Writes every member of r.Archive whose name matches one of r.Patterns into r.Dir, as unpack
// writes members (a later entry repeating a name gets a free one), with the log on `out` under
// --verbose and otherwise one summary on `err`. A pattern that matches no member fails the
// command before anything is written. Errors are raised (JFLFile::EJFLError, ECliError).
int ExtractMatching(const TRequest& r, std::FILE* out, std::FILE* err);

}  // namespace kelvorn_cli
