// The member names that several archives of a game hold, and whether their copies hold the
// same bytes: which archive's copy the game takes matters only where they differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jfl/ArchiveFolder.h"
#include "jfl/NameText.h"

namespace JFLFile {

// One entry bearing a name that several archives hold.
struct TJFLCopy {
    std::size_t Archive = 0;  // in TJFLDuplicates::Archives
    std::int32_t Index = 0;
    std::int64_t Length = 0;  // the bytes it decodes to
    bool EndedEarly = false;  // its data runs out before its end mark
    // Copies of one name with one group hold the same bytes (as they decode); the groups are
    // numbered from 1 in the order of their first copies.
    std::int32_t Group = 0;
};

struct TJFLDuplicateName {
    std::string Name;              // the first copy's, as its archive's names give it
    std::string StoredName;        // the first copy's bytes as stored
    TShownName Shown;              // the first copy's name as people see it (ShowJFLName)
    std::vector<TJFLCopy> Copies;  // in the folder's order, each archive's in table order
    // How many archives hold the name.
    std::size_t ArchiveCount() const;
    // Whether every copy holds the same bytes.
    bool Same() const;
};

struct TJFLDuplicates {
    std::vector<TJFLFolderArchive> Archives;  // every archive under the folder
    std::vector<TJFLDuplicateName> Names;     // in the order of their first copies
    // The folders below that could not be listed, then the archives that could not be read
    // (none of their entries counts), in the folder's order.
    std::vector<TJFLUnreadable> Unreadable;
};

// The names that more than one archive under `folder` (FindJFLArchives) holds, compared as the
// system compares file names (FileNameKey: case-blind on Windows, byte for byte elsewhere),
// each with every entry bearing it. Names and paths are read as `names` says for the whole call
// (TJFLNameEncoding). The copies' contents are compared by length, then by a hash of their
// bytes, then byte for byte where length and hash agree; each member is streamed through the
// decoder in fixed-size blocks, and only the entries of names held twice are read beyond the
// tables. An archive that cannot be read, or that changes while it is read, goes to
// Unreadable. Raises what FindJFLArchives raises, and EJFLInterrupted when stopped.
TJFLDuplicates FindJFLDuplicates(const std::string& folder, const TJFLNames& names);

}  // namespace JFLFile
