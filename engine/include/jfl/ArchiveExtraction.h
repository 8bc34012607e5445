// Unpacking a whole archive into a directory named after it, or chosen entries of it into a
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// Unpacks every entry into DirPath/<archive name before its first ".">, the description file
// first when the options ask for it. Raises EJFLDamagedError at the end when members ended
// early, entries had to be skipped for an unsafe name, or the file system refused an entry's
// name; every other entry is still written. A failure of the environment (disk full, no
// access, a held file, too many open files) ends the unpack at once with its own error.
void ExtractFullJFLToDirectory(TJFLArchive& archive, const std::string& DirPath,
                               const TJFLSinks& sinks);
// What an extraction of several entries wrote.
struct TJFLExtracted {
    std::int32_t Files = 0;  // files written (those whose data ended early included)
    std::int64_t Bytes = 0;  // bytes written into them
};

// Writes the entries at `indices`, in that order, into TargetDir as the full unpack writes every
// entry: each with its index line and five log lines, under the name an unpack gives it
// (UnpackNames.h), the overall bar advancing by one for each. Raises the same errors the same
// way, EJFLDamagedError at the end once every other entry is written. `written`, when given,
// receives the path of each file written, also when an error follows.
TJFLExtracted ExtractJFLEntries(TJFLArchive& archive, const std::vector<std::int32_t>& indices,
                                const std::string& TargetDir, const TJFLSinks& sinks,
                                std::vector<std::string>* written = nullptr);

}  // namespace JFLFile
