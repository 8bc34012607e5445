// The commands as the windows and the command line run them, each in its bracket: open the
// archive, run the operation, close it. When the operation fails the archive is discarded
// before the error goes on, so a failed command never keeps a later one from opening the same
// file, and an archive it was writing is dropped: the file keeps what it held before.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "jfl/ArchiveEditing.h"
#include "jfl/EntryReading.h"
#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// Runs `operation(archive)` on the open archive and closes it, or discards it when the
// operation (or the close) fails.
template <class Operation>
auto RunOnOpenArchive(TJFLArchive& archive, Operation&& operation) {
    try {
        if constexpr (std::is_void_v<decltype(operation(archive))>) {
            operation(archive);
            archive.Close();
        } else {
            auto result = operation(archive);
            archive.Close();
            return result;
        }
    } catch (...) {
        archive.Discard();  // an archive being written is dropped; its file stays as it was
        throw;
    }
}

// ---- Reading ----
// Opens the archive at `path` for reading into `archive`, runs `operation(archive)` and closes.
template <class Operation>
auto ReadJFLArchive(TJFLArchive& archive, const std::string& path, const TJFLNames& names,
                    Operation&& operation) {
    archive.OpenForReading(path, names);
    return RunOnOpenArchive(archive, std::forward<Operation>(operation));
}

// What a listing shows of an archive, and what an unpack of it would report.
struct TJFLListing {
    std::vector<TJFLListedEntry> Entries;  // every entry, each member decoded (ListJFLEntries)
    TStringList EndsEarly;                 // members whose data ends early, by name
    TStringList WouldSkip;                 // "i:name" of the entries unpack would skip
    // "Damaged archive "PATH": the data of ... ends early (...); ... would be skipped ...", or ""
    // when unpacking would report nothing.
    std::string DamageText(const std::string& path) const;
};
// The listing of the open archive.
TJFLListing ListJFLArchive(TJFLArchive& archive);

// ---- Packing ----
struct TJFLPackJob {
    std::string Archive;  // the archive to write (a new version beside one that exists)
    std::string Folder;   // whose files are packed
    // The members in the order this description file gives, the folder's other files after
    // them (OrderJFLMembers); none: the folder's enumeration order.
    std::optional<std::string> OrderFile;
    // Refuse a folder that does not exist, is not a folder or cannot be listed, before the
    // archive is touched; without it such a folder packs as an empty archive.
    bool RequireFolder = true;
    TJFLNames Names;
};
// Packs as the job says into `archive` and puts the new archive in place. Everything that can
// be known before the archive is touched is checked first (the folder, the description and
// its names, the names' code page), so that a refusal leaves an existing archive as it was.
// A pack over an archive is recorded in its history (History.h) as "pack", the old archive kept
// whole.
void PackJFLArchive(TJFLArchive& archive, const TJFLPackJob& job, const TJFLSinks& sinks);

// ---- Editing ----
// Opens the archive at `path` for editing into `archive`, lets `plan` plan the edit against its
// table, writes it (ApplyJFLEdit) and puts the new version in place; an edit without changes
// leaves the file untouched, and a failure or refusal leaves it byte for byte as it was.
// The change is recorded in the archive's history (History.h) as `command` ("remove", the
// window's "delete", ...) with its changes. Returns the edit, whose Changes say what was done.
TJFLEdit EditJFLArchive(TJFLArchive& archive, const std::string& path, const TJFLNames& names,
                        const TJFLSinks& sinks, const std::function<void(TJFLEdit&)>& plan,
                        const std::string& command = "edit");

}  // namespace JFLFile
