// The packer with its size limit as a parameter, so the handling of an archive that would
// outgrow its 32-bit positions can be exercised without writing gigabytes.
#pragma once

#include <cstdint>
#include <string>

#include "JFLFile.h"

namespace JFLFile {

// CreateFullJFLFromDirectory (JFLFile.h) with SizeLimit in place of kMaxArchiveSize: the
// packing stops with an EJFLError naming the limit before the archive would grow past it.
void PackDirectoryIntoJFL(const std::string& DirPath, std::int64_t SizeLimit);

// Packs the files at FileNames (full paths), in that order, into the archive InitJFLForWriting
// created: the same archive, log and bars as packing a directory whose listing gave that order.
// With an encoding bound for names, a file name it cannot store fails the packing before
// anything is written (RequireJFLStorableNames).
void PackJFLFiles(const TStringList& FileNames, std::int64_t SizeLimit = kMaxArchiveSize);

}  // namespace JFLFile
