// Decoding one member's chunk stream into a file of its own.
#include "jfl/EntryExtraction.h"

#include "LogLine.h"
#include "jfl/EntryReading.h"
#include "jfl/JFLArchive.h"
#include "jfl/Paths.h"

namespace JFLFile {

TEntryExtraction ExtractJFLEntry(TJFLArchive& archive, std::int32_t index,
                                 const std::string& OutName, const std::string& TargetDir,
                                 const TJFLSinks& sinks) {
    TEntryExtraction result;
    result.SkipReason = UnsafeNameReason(OutName);
    if (!result.SkipReason.empty()) {
        result.Outcome = TEntryExtraction::kSkipped;
        Log(sinks, "Skipped:", OutName, " (", result.SkipReason, ")");
        return result;
    }
    const TJFLFileEntry& entry = archive.Entries()[static_cast<std::size_t>(index)];
    result.Path = JoinPath(TargetDir, OutName);
    // The name comes from the archive: no link in the output directory is written through.
    TFileStream out(TargetDir, OutName, TFileMode::CreateNoFollow);
    Log(sinks, " >>>> ", result.Path, " <<<");
    Log(sinks, "Offset:", entry.Offset, ", size:", entry.Size);

    TFileStream& stream = archive.ReadingStream();
    TDecodeResult decoded;
    try {
        Log(sinks, "Begin position:", static_cast<std::int64_t>(entry.Offset));  // decoding starts
        decoded = DecodeJFLEntry(stream, entry, [&out](const std::uint8_t* bytes, std::size_t n) {
            out.Write(bytes, n);
        });
        if (decoded.EndedEarly) Log(sinks, "Data ended early at position:", stream.Position());
        Log(sinks, "End position:", stream.Position());
        Log(sinks, "Final file size:", out.Position());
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

std::string ExtractJFLContentOfFile(TJFLArchive& archive, const std::string& FileName,
                                    const std::string& TargetDir, const TJFLSinks& sinks) {
    const std::int32_t index = archive.IndexByName(FileName);
    if (index < 0) return "";
    const TEntryExtraction r = ExtractJFLEntry(archive, index, FileName, TargetDir, sinks);
    if (r.EndedEarly)
        throw EJFLDamagedError("Damaged archive \"" + archive.Path() + "\": the data of " +
                               FileName + " ends early");
    return r.Path;
}

}  // namespace JFLFile
