// Writing one entry of an archive out as a file of its own.
#pragma once

#include <cstdint>
#include <string>

#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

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
TEntryExtraction ExtractJFLEntry(TJFLArchive& archive, std::int32_t index,
                                 const std::string& OutName, const std::string& TargetDir,
                                 const TJFLSinks& sinks);

// Writes the entry named FileName (first match) into TargetDir as TargetDir/FileName, with
// its five log lines. A name that is missing or would lead outside TargetDir writes nothing
// and returns "" (an unsafe name is logged as skipped). Returns the path written. Raises
// EJFLDamagedError after writing when the member's data ended early.
std::string ExtractJFLContentOfFile(TJFLArchive& archive, const std::string& FileName,
                                    const std::string& TargetDir, const TJFLSinks& sinks);
}  // namespace JFLFile
