// The commands that go back and forth through an archive's history: undo, redo and history
// (JFLFile's History.h). Undo and redo write the archive anew beside it as an edit does, and
// refuse with the archive untouched when there is nothing to undo or redo, when another program
// changed the archive, or when the history is damaged.
#pragma once

#include <cstdio>

#include "CommandLine.h"

namespace CLI {
class App;
}

namespace kelvorn_cli {

// The help text of the history commands, after an empty line and ending in a newline.
extern const char* const kHistoryCommandsHelp;

// Adds undo, redo and history to the command line; each sets r.Command when given.
void AddHistoryCommands(CLI::App& app, TRequest& r);

// undo, redo: one line per change that the step made to the archive on `out` (an undone
// removal is "added: NAME"), a one-line summary on `err`. history: the recorded changes newest
// first on `out` (with --json one JSON document), a summary on `err`. Refusals and failures are
// raised (JFLFile::EJFLError).
int RunHistoryRequest(const TRequest& r, std::FILE* out, std::FILE* err);

}  // namespace kelvorn_cli
