// Writing entries of the open archive out as files: one (by name or by index), or a chosen
// few as the full unpack writes them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace JFLFile {

struct TEntryExtraction {
    enum TOutcome { kWritten, kSkipped } Outcome = kWritten;
    std::string Path;        // the file written
    std::string SkipReason;  // why an unsafe name was refused
    std::int64_t Written = 0;
    bool EndedEarly = false;  // the member's data ran out before its end mark
};

// Decodes entry `index` into TargetDir/OutName with the five log lines; an unsafe OutName is
// logged as skipped and nothing is written. No link below TargetDir is followed: a link in the
// file's place is replaced, a link among its folders fails the create. Raises EFCreateError
// (with the platform's error) when the file cannot be created, before any line is logged; a
// write or read that fails midway removes the incomplete file and raises its error.
TEntryExtraction ExtractJFLEntry(std::int32_t index, const std::string& OutName,
                                 const std::string& TargetDir);

// What an extraction of several entries wrote.
struct TJFLExtracted {
    std::int32_t Files = 0;  // files written (those whose data ended early included)
    std::int64_t Bytes = 0;  // bytes written into them
};

// Writes the entries at `indices`, in that order, into TargetDir as the full unpack writes every
// entry (ExtractFullJFLToDirectory): each with its index line and five log lines, under the name
// an unpack gives it (UnpackNames.h), the overall bar advancing by one for each. Raises the same
// errors the same way, EJFLDamagedError at the end once every other entry is written.
TJFLExtracted ExtractJFLEntries(const std::vector<std::int32_t>& indices,
                                const std::string& TargetDir);

}  // namespace JFLFile
