// Decoding one member's chunk stream into a file of its own.
#include "EntryExtraction.h"

#include "EntryReading.h"
#include "JFLFile.h"
#include "LogLine.h"
#include "Paths.h"

namespace JFLFile {

TEntryExtraction ExtractJFLEntry(std::int32_t index, const std::string& OutName,
                                 const std::string& TargetDir) {
    TEntryExtraction result;
    result.SkipReason = UnsafeNameReason(OutName);
    if (!result.SkipReason.empty()) {
        result.Outcome = TEntryExtraction::kSkipped;
        Log("Skipped:", OutName, " (", result.SkipReason, ")");
        return result;
    }
    const TJFLFileEntry& entry = JFLFileEntries[static_cast<std::size_t>(index)];
    result.Path = JoinPath(TargetDir, OutName);
    // The name comes from the archive: no link in the output directory is written through.
    TFileStream out(TargetDir, OutName, TFileMode::CreateNoFollow);
    Log(" >>>> ", result.Path, " <<<");
    Log("Offset:", entry.Offset, ", size:", entry.Size);

    TFileStream& archive = *JFLFileStream;
    TDecodeResult decoded;
    try {
        Log("Begin position:", static_cast<std::int64_t>(entry.Offset));  // where decoding starts
        decoded = DecodeJFLEntry(
            entry, [&out](const std::uint8_t* bytes, std::size_t n) { out.Write(bytes, n); });
        if (decoded.EndedEarly) Log("Data ended early at position:", archive.Position());
        Log("End position:", archive.Position());
        Log("Final file size:", out.Position());
        out.Close();
    } catch (...) {
        // A full disk, a failing read, an interruption: a file that could not be written whole
        // is not left behind looking like the member.
        out.Discard();
        throw;
    }
    result.Written = decoded.Written;
    result.EndedEarly = decoded.EndedEarly;
    return result;
}

std::string ExtractJFLContentOfFile(const std::string& FileName, const std::string& TargetDir) {
    const std::int32_t index = GetJFLIndexByName(FileName);
    if (index < 0) return "";
    const TEntryExtraction r = ExtractJFLEntry(index, FileName, TargetDir);
    if (r.EndedEarly)
        throw EJFLDamagedError("Damaged archive \"" + JFLFileName + "\": the data of " + FileName +
                               " ends early");
    return r.Path;
}

}  // namespace JFLFile
