// Writing one entry of the open archive out as a file: shared by the single extraction
// (by name) and the full unpack (by index).
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace JFLFile
