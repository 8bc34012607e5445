// The commands over every archive of a game at once: find (members by name and by content)
// and duplicates (the names several archives hold).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "CommandLine.h"

namespace CLI {
class App;
}

namespace kelvorn_cli {

// The help text of the folder commands and of their options, each ending in a newline.
extern const char* const kFolderCommandsHelp;
extern const char* const kFolderOptionsHelp;

// Adds find and duplicates to the command line; each sets r.Command when given. `withNames`
// gives a command the --names option.
void AddFolderCommands(CLI::App& app, TRequest& r, const std::function<void(CLI::App*)>& withNames);

// Runs find or duplicates: the table (or with --json the document) on `out` once every archive
// is read, each archive that could not be read on `err` as it is met, and a one-line summary
// on `err`. Returns kExitSuccess when something was found, kExitFailure when nothing was, and
// kExitUsage when an archive could not be read (what the others hold is printed all the same).
// A folder that cannot be searched at all, and a --text that the names' code page cannot
// hold, are raised (JFLFile::EJFLError, ECliError).
int RunFolderRequest(const TRequest& r, std::FILE* out, std::FILE* err);

}  // namespace kelvorn_cli
