// The packer with its size limit as a parameter, so the handling of an archive that would
// outgrow its 32-bit positions can be exercised without writing gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "JFLFile.h"
#include "MemberReadAhead.h"

namespace JFLFile {

// CreateFullJFLFromDirectory (JFLFile.h) with SizeLimit in place of kMaxArchiveSize: the
// packing stops with an EJFLError naming the limit before the archive would grow past it.
void PackDirectoryIntoJFL(const std::string& DirPath, std::int64_t SizeLimit);

// Packs the files at FileNames (full paths), in that order, into the archive InitJFLForWriting
// created: the same archive, log and bars as packing a directory whose listing gave that order.
// With an encoding bound for names, a file name it cannot store fails the packing before
// anything is written (RequireJFLStorableNames).
void PackJFLFiles(const TStringList& FileNames, std::int64_t SizeLimit = kMaxArchiveSize);

// Packs the next file of `members` (at `path`) at the archive's position as the chunk stream
// of `entry`, whose name is set and decides the compression, exactly as packing a directory
// does, its log lines included; sets the entry's Offset and Size. Raises what opening or
// reading the file raises, and RaiseJFLTooLarge's error before the archive would pass
// SizeLimit.
void PackJFLMember(TMemberReadAhead& members, const std::string& path, TJFLFileEntry& entry,
                   TFileStream& archive, std::int64_t SizeLimit);

// The error for an archive (JFLFileName) that would grow past `limit` at `what`.
[[noreturn]] void RaiseJFLTooLarge(std::int64_t limit, std::string_view what);

}  // namespace JFLFile
