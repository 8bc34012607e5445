// The packer with its size limit as a parameter, so the handling of an archive that would
// outgrow its 32-bit positions can be exercised without writing gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace JFLFile {

// CreateFullJFLFromDirectory (JFLFile.h) with SizeLimit in place of kMaxArchiveSize: the
// packing stops with an EJFLError naming the limit before the archive would grow past it.
void PackDirectoryIntoJFL(const std::string& DirPath, std::int64_t SizeLimit);

}  // namespace JFLFile
