// The history of an archive: every change Kelvorn makes to an existing archive (an edit from any
// front end, a pack over it) is recorded in the user's state folder (HistoryStore.h), with what
// it takes to give back the version before it byte for byte, at the cost of what the change
// took out. Undo puts that version back, redo the version the change made; a new change after an
// undo drops what could be redone. Undo and redo write the archive anew beside itself like every
// edit, and refuse (EJFLNotUndone) rather than write anything but an exact earlier version: when
// the archive is not the version the history last made or restored (another program changed
// it), when the history is damaged, when there is nothing to undo or redo.
//
// Every call is synchronous and may run on any thread (a window's worker), one per archive at a
// time; each takes the archive's history for its length and waits a few seconds for another
// process that holds it. Undo and redo hold the archive while they write, as an edit does, and
// stop at an interrupt or a cancellation (TJFLCancelScope) with the archive as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jfl/ArchiveEditing.h"
#include "jfl/JFLErrors.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// An undo or redo that was refused; the archive is as it was.
class EJFLNotUndone : public EJFLError {
  public:
    using EJFLError::EJFLError;
};

// What a change says of itself in the history.
struct TJFLChangeNote {
    std::string Command;  // "add", "remove", "pack", the window's "delete", ...
    std::string Names;    // the code page its names are text in ("": the bytes they are)
    std::vector<TJFLEditChange> Changes;
};

// One recorded change: the version it made.
struct TJFLHistoryVersion {
    std::int64_t When = 0;  // milliseconds since 1970, UTC
    std::string Command;    // as the front end named it: "remove", "update", "pack", "delete", ...
    std::string Names;      // the code page the changes' names are text in ("": the bytes they are)
    std::int64_t ChangeCount = 0;
    // The changes as the command told them ("removed: intro.bmp"); empty for a pack, and when
    // the record of them cannot be read (Described false).
    std::vector<TJFLEditChange> Changes;
    bool Described = true;
    bool Undone = false;
};

struct TJFLHistory {
    std::string Archive;  // the archive's path as the history knows it (links resolved)
    std::string Folder;   // where the history is kept; "" when there is none
    std::vector<TJFLHistoryVersion> Versions;  // newest first
    // Whether the archive is the version the history last made or restored, so that undo and
    // redo can go; false also when there is no history.
    bool Current = false;
    // The change undo would take back and the one redo would make again; null when none.
    const TJFLHistoryVersion* NextUndo() const;
    const TJFLHistoryVersion* NextRedo() const;
};

// The history of the archive at `archive` (any path that names it), read without changing
// anything. Raises EFOpenError when there is no such file, EJFLError when the history cannot be
// read or is damaged.
TJFLHistory ReadJFLHistory(const std::string& archive);

// A change as a menu names it: the command, and how many members it changed ("delete of 2
// members", "rename of 1 member"); the command alone when it names no members ("pack").
std::string JFLVersionCaption(const TJFLHistoryVersion& version);

// Puts back the version before the newest change not yet undone, and returns that change;
// RedoJFLArchive makes the oldest undone change again. `sinks` get warnings (a history that
// could not note the step) and the log. Raises EJFLNotUndone for a refusal, and what writing
// the archive raises (the archive then as it was).
TJFLHistoryVersion UndoJFLArchive(const std::string& archive, const TJFLSinks& sinks);
TJFLHistoryVersion RedoJFLArchive(const std::string& archive, const TJFLSinks& sinks);

}  // namespace JFLFile
