// The commands that edit an archive in place: add, replace, remove, rename and update. Each
// plans its changes against the archive's table, writes the archive's new version beside it
// and puts it in place only when whole (JFLFile::ApplyJFLEdit); a failure leaves the archive
// as it was.
#pragma once

#include <cstdio>
#include <functional>

#include "CommandLine.h"

namespace CLI {
class App;
}

namespace kelvorn_cli {

// The help text of the edit commands and of their options, each ending in a newline.
extern const char* const kEditCommandsHelp;
extern const char* const kEditOptionsHelp;

// Adds the edit commands to the command line; each sets r.Command when given. `withNames`
// gives a command the --names option.
void AddEditCommands(CLI::App& app, TRequest& r, const std::function<void(CLI::App*)>& withNames);

// Runs an edit request: one line per change on `out` ("added: NAME", "replaced: NAME",
// "removed: NAME", "renamed: OLD -> NEW"), after the archive has taken its new version; with
// --verbose the log lines before them, and the compressor's messages on `err`; else a one-line
// summary on `err`. Failures are raised (JFLFile::EJFLError) with the archive as it was.
int RunEditRequest(const TRequest& r, std::FILE* out, std::FILE* err);

}  // namespace kelvorn_cli
