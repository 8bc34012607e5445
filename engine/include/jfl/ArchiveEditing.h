// Editing an archive in place: members added, replaced, removed and renamed without a repack.
// An edit is planned against the table of an archive opened for editing, then written as the
// archive's new version, which TJFLArchive::Close puts in the file's place (Discard, or any
// failure, leaves the file as it was).
//
// What the new version holds:
//   - the table in the plan's order: kept entries first as they stood, an added member at the
//     end; every kept entry keeps its whole 216-byte record but for Offset (a renamed one also
//     gets its new name field, a replaced one its new Size);
//   - the five zero bytes, then the stored data in the order it had: each kept stored range
//     copied byte for byte, never decoded (entries that shared a range still share it), and a
//     replaced member's new chunk stream where its old one stood; then the added members';
//   - nothing else: bytes of the old file that no kept entry's range covers (gaps between
//     ranges, the ranges of removed and replaced members, bytes after the last range) go.
// New data is encoded as packing encodes it (PackJFLMember), with the compression the options
// ask for. An empty kept entry (Size -1) gets the Offset at which the data after it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// One entry of the edited table.
struct TJFLEditedEntry {
    std::int32_t From = -1;           // its entry in the table as it was; -1 for a new member
    std::string File;                 // the file whose bytes it gets; "" keeps its stored bytes
    std::optional<std::string> Name;  // its name when new or renamed; else its record's own
    bool Removed = false;             // planned to go: left out of the new table
};

// One change as the user is told of it.
struct TJFLEditChange {
    enum TKind { kAdded, kReplaced, kRemoved, kRenamed } Kind;
    std::string Name;     // the member's name (a renamed one's old name)
    std::string NewName;  // kRenamed: the name it got
};

// How the changes are told, the same on the command line and in the windows.
// The change on a line of its own: "added: NAME", "renamed: OLD -> NEW".
std::string JFLChangeLine(const TJFLEditChange& change);
// The changes counted by kind, in the order added, replaced, removed, renamed, each kind that
// occurs once: "2 added, 1 removed"; "" for none.
std::string JFLChangeCounts(const std::vector<TJFLEditChange>& changes);

struct TJFLEdit {
    TJFLArchive* Archive = nullptr;        // the archive it is planned against
    std::vector<TJFLEditedEntry> Entries;  // the new table in order, removed entries marked
    std::vector<TJFLEditChange> Changes;   // in the order they were planned
    // The first entry bearing each name, kept by the planning routines (an update adding
    // thousands of files looks each name up); rebuilt when a removal or renaming spoils it.
    std::unordered_map<std::string, std::size_t> FirstByName;
    bool FirstByNameValid = false;
};

// The archive's table with nothing changed yet. The archive must outlive the edit.
TJFLEdit StartJFLEdit(TJFLArchive& archive);

// The entry of the archive that `address` names: "#N" is entry N counted from 0 (as the
// listing numbers them); any other text is a name, the first entry bearing it exactly, except
// that a name beginning with "#" is written with that "#" doubled ("##3" is the name "#3").
// Raises EJFLError naming the address when there is no such entry.
std::int32_t FindJFLEntry(const TJFLArchive& archive, const std::string& address);

// Why `name` cannot be a member's name with `names` ("" when it can): longer than the name
// field, or unsafe to unpack (UnsafeNameReason). A code page's refusal is TJFLNames::Stored's.
std::string RefusedJFLNameReason(const TJFLNames& names, const std::string& name);

// Plans the file at `file` as a new member named `name` at the end. A name that an entry of the
// edit already bears is refused (EJFLNameTaken), or with `replaceExisting` that entry gets the
// file's bytes (PlanJFLReplace). Raises EJFLError for a refused name.
void PlanJFLAdd(TJFLEdit& edit, const std::string& file, const std::string& name,
                bool replaceExisting);
// Plans that entry `index` (of the table as it was) gets the bytes of the file at `file`,
// keeping its place in the table and in the data.
void PlanJFLReplace(TJFLEdit& edit, std::int32_t index, const std::string& file);
// Plans that entry `index` goes; one already gone is left alone.
void PlanJFLRemove(TJFLEdit& edit, std::int32_t index);
// Plans that entry `index` bears `newName`. Raises EJFLError when the name is refused, and
// EJFLNameTaken when another entry bears it; its own name changes nothing.
void PlanJFLRename(TJFLEdit& edit, std::int32_t index, const std::string& newName);
// Why entry `index` of `table` (the archive at `archivePath`) cannot be renamed `newName` as an
// edit reading names as `names` says: the refusals PlanJFLRename raises, as their texts; "" when
// it can (and when it bears that name already). For asking before an edit starts.
std::string RefusedJFLRename(const TJFLFileEntries& table, const std::string& archivePath,
                             const TJFLNames& names, std::int32_t index,
                             const std::string& newName);
// Plans what brings the archive in line with the folder `dir` it was unpacked into: each
// member whose file (the one unpacking writes it to) holds other bytes is replaced, each file
// that no member has is added at the end in enumeration order, and with `removeMissing` each
// member whose file is gone is removed. Members with unsafe names, which unpacking never
// writes, stay. Raises EJFLError when `dir` is not a directory and EFOpenError for a member's
// file that cannot be read.
void PlanJFLUpdate(TJFLEdit& edit, const std::string& dir, bool removeMissing);

// Writes the edit's archive as `edit` says, then makes the edited table the archive's. An edit
// without changes writes nothing and drops the new version, so the file is not touched. Before
// anything is written, raises EJFLDamagedError when a kept entry's stored range cannot be copied as
// it stands (it lies outside the file's data or overlaps another one other than exactly), and the
// too-large error (RaiseJFLTooLarge) when the archive would pass SizeLimit; members stored
// compressed meet the limit while they are written.
void ApplyJFLEdit(const TJFLEdit& edit, const TJFLSinks& sinks,
                  std::int64_t SizeLimit = kMaxArchiveSize);

}  // namespace JFLFile
