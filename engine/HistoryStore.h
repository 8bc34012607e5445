// Where and how the history of each archive is kept: one folder per archive file below the
// user's state folder (platform::StateFolder()/history), named by a hash of the archive's
// canonical path, which the folder's state names in full. In the folder:
//   lock           held by whoever reads or writes the folder; a process that dies lets it go
//   state          the records, oldest first, how many of them are done, the stamp of the version
//                  the history last made or restored, and a step under way (written whole and
//                  flushed before it takes its name, and checksummed)
//   rN.what        record N's changes as the command told them
//   rN-M.kvr       record N's recipe (VersionRecipe.h): what makes the version before the change
//                  from the one after it (done), or the other way round (undone)
//   rN-M.version   instead of a recipe, that version whole: a hard link to the replaced archive
//                  where the file system allows, else a copy
// Every file but the lock is written beside itself and put in place whole, and a file that the
// state does not name is removed by the next writer.
//
// A step that replaces the archive (a change, an undo, a redo) is written as pending before the
// archive's new version takes its name, with what tells the two versions apart: the stamp of
// the version before and the file number of the new one. Whoever opens the history next settles
// it by what the archive is then, so a process killed at any moment leaves a history that
// agrees with the archive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HistoryCoding.h"
#include "VersionRecipe.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/FileServices.h"

namespace JFLFile {

enum class THistoryKeep : std::uint8_t { kRecipe = 1, kLinked = 2, kCopied = 3 };

// What a record keeps to turn the archive one way.
struct THistoryData {
    THistoryKeep Kind = THistoryKeep::kRecipe;
    std::string File;            // its file in the history's folder
    std::int64_t Size = 0;       // that file's length
    std::uint64_t Checksum = 0;  // kRecipe, kCopied: of every byte of it
    // kLinked: the file once the history alone holds it (Changed moved when the archive let it
    // go); File.Size is -1 until that is told.
    platform::TVersionStamp Stamp;
};

struct THistoryRecord {
    std::uint64_t Id = 0;
    std::int64_t When = 0;  // milliseconds since 1970, UTC
    std::string Command;    // as the front end names it: "remove", "delete", "pack", ...
    std::string Names;      // the code page the changes' names are text in ("": their bytes)
    std::uint64_t ChangeCount = 0;
    std::string WhatFile;  // the changes, in rN.what ("" when there are none)
    TJFLKeptFile What;
    std::int64_t SizeBefore = 0, SizeAfter = 0;  // the archive's size before and after it
    bool Undone = false;
    THistoryData Data;  // done: makes the version before from the one after; undone: the reverse
};

enum class THistoryStep : std::uint8_t { kNone = 0, kChange = 1, kUndo = 2, kRedo = 3 };

struct THistoryPending {
    THistoryStep Step = THistoryStep::kNone;
    // kChange: the record the change adds; kUndo, kRedo: Id names the record, Data is what it
    // keeps once the step is made.
    THistoryRecord Record;
    platform::TVersionStamp Before;            // the archive before the step
    std::uint64_t NewDevice = 0, NewFile = 0;  // the new version's identity
    std::int64_t NewSize = 0;
    bool Linked = false;     // the version before was linked into the folder: its change time moved
    bool Continues = false;  // kChange: the archive was the version the history last made
};

struct THistoryState {
    std::string Archive;  // the archive's canonical path
    bool HasHead = false;
    platform::TVersionStamp Head;         // the version the history last made or restored
    std::uint64_t NextId = 1;             // for records and their files
    std::uint64_t Done = 0;               // Records[0, Done) are done, the rest undone
    std::vector<THistoryRecord> Records;  // oldest first
    THistoryPending Pending;
};

// The folder every archive's history lives in; "" when the system gives no state folder.
std::string HistoryRoot();

// The history's budget for the whole store in bytes, from $KELVORN_HISTORY_BUDGET ("0" or "off":
// nothing is recorded); kDefaultHistoryBudget without it or when it does not read as a size.
std::int64_t HistoryBudget();
inline constexpr std::int64_t kDefaultHistoryBudget = 2LL << 30;

// One archive's history folder, held (its lock) while the object lives.
class THistoryFolder {
  public:
    // The history of the archive whose canonical path is `archive`, its lock taken (waiting a
    // few seconds for another process to let it go) and its state read. None when there is no
    // such history and `create` is false. Raises EJFLError when the store cannot be made, read
    // or locked (a file where a folder belongs, no access, held too long).
    static std::unique_ptr<THistoryFolder> Open(const std::string& root, const std::string& archive,
                                                bool create);
    // The folder at `path` when its lock is free at once, its state read; else none.
    static std::unique_ptr<THistoryFolder> TryOpen(const std::string& path);

    const std::string& Path() const { return path_; }
    std::string FilePath(const std::string& name) const;
    // The state as read: none when the folder holds none yet (or it was damaged: Damage()).
    const std::optional<THistoryState>& State() const { return state_; }
    // Why the state could not be read ("" when it could, or there was none).
    const std::string& Damage() const { return damage_; }
    // Writes the state (whole and flushed before it takes its name); it is State() afterwards.
    void Save(const THistoryState& state);
    // Removes every file of the folder that `state` does not name.
    void RemoveUnused(const THistoryState& state) const;
    // The bytes every file of the folder takes.
    std::int64_t Size() const;

  private:
    THistoryFolder(std::string path, std::unique_ptr<TFileStream> lock);
    void Read();

    std::string path_;
    std::unique_ptr<TFileStream> lock_;
    std::optional<THistoryState> state_;
    std::string damage_;
};

// A record's changes as kept in its what file; raise EJFLHistoryDamaged when it is not whole.
TJFLKeptFile WriteHistoryWhat(const std::string& path, const std::vector<TJFLEditChange>& changes);
std::vector<TJFLEditChange> ReadHistoryWhat(const std::string& path, const TJFLKeptFile& kept);

// What became of a pending step, by what the archive is now (none: no file there).
enum class THistoryOutcome { kMade, kNotMade, kElsewhere };
THistoryOutcome PendingOutcome(const THistoryPending& pending,
                               const std::optional<platform::TVersionStamp>& now);
// Settles the pending step as `outcome` says, the archive now being `now`. A linked file the
// step kept gets its stamp (from `folder`). Returns the files no longer needed, which the
// caller removes once the state is saved; a not-made step whose version was linked into the
// folder removes that link here and stamps the archive again (`restamp`).
std::vector<std::string> SettlePending(THistoryState& state, THistoryOutcome outcome,
                                       const std::optional<platform::TVersionStamp>& now,
                                       const THistoryFolder& folder, bool restamp);

// The files a state names (record data, what files, a pending step's).
std::vector<std::string> FilesNamedBy(const THistoryState& state);

// Drops the oldest records of the whole store until `needed` more bytes fit in `budget`:
// histories whose lock is free at once (the one in hand, `own` with its state `ownState`,
// included), each losing its oldest done record first and, once none is left, its newest
// undone one; `own` loses none from its record `keep` on (0: none kept). `own`'s dropped files
// are left for its next RemoveUnused.
void TrimHistoryStore(const std::string& root, std::int64_t budget, std::int64_t needed,
                      const THistoryFolder* own, THistoryState* ownState, std::uint64_t keep = 0);

// ---- Test seam ----
// Runs `hook` with the name of each moment of a step written into a history ("kept": what gives
// the other version back is written; "pending": the step is written as under way; "linked": a
// version kept whole is linked or copied; "placed": the archive's new version has its name;
// "settled": the step is written as made), until it is set to null: tests end the process there,
// as a kill would. Not for use outside tests.
void OnHistoryStep(std::function<void(std::string_view)> hook);
// For the history's writers: calls the hook set above, if any.
void HistoryStepReached(std::string_view step);

}  // namespace JFLFile
