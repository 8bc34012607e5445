// Packing every file of a directory, or a list of files, into an archive opened for writing:
// the count and the table's room first, then each member's chunk stream, and the finished table
// at the end. The size limit is a parameter, so the handling of an archive that would outgrow
// its 32-bit positions can be exercised without writing gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "MemberReadAhead.h"
#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// Packs every file of DirPath into the archive opened for writing.
void CreateFullJFLFromDirectory(TJFLArchive& archive, const std::string& DirPath,
                                const TJFLSinks& sinks);
// CreateFullJFLFromDirectory with SizeLimit in place of kMaxArchiveSize: the packing stops
// with an EJFLError naming the limit before the archive would grow past it.
void PackDirectoryIntoJFL(TJFLArchive& archive, const std::string& DirPath, const TJFLSinks& sinks,
                          std::int64_t SizeLimit);

// Packs the files at FileNames (full paths), in that order, into the archive opened for
// writing: the same archive, log and bars as packing a directory whose listing gave that
// order. With a code page for names, a file name it cannot store fails the packing before
// anything is written (TJFLNames::RequireStorable).
void PackJFLFiles(TJFLArchive& archive, const TStringList& FileNames, const TJFLSinks& sinks,
                  std::int64_t SizeLimit = kMaxArchiveSize);

// Packs the next file of `members` (at `path`) at the position of the archive's stream as the
// chunk stream of `entry`, whose name is set and decides the compression, exactly as packing a
// directory does, its log lines included; sets the entry's Offset and Size. Raises what opening
// or reading the file raises, and RaiseJFLTooLarge's error before the archive would pass
// SizeLimit.
void PackJFLMember(TJFLArchive& archive, TMemberReadAhead& members, const std::string& path,
                   TJFLFileEntry& entry, const TJFLSinks& sinks, std::int64_t SizeLimit);

// The error for the archive at `archivePath` that would grow past `limit` at `what`.
[[noreturn]] void RaiseJFLTooLarge(const std::string& archivePath, std::int64_t limit,
                                   std::string_view what);

}  // namespace JFLFile
