// Unpacking the whole open archive into a directory named after it.
#include "EntryExtraction.h"
#include "JFLFile.h"
#include "LogLine.h"
#include "Paths.h"
#include "UnpackNames.h"

namespace JFLFile {

void ExtractFullJFLToDirectory(const std::string& DirPath) {
    const std::string FullDir = JoinPath(DirPath, ArchiveBaseName(JFLFileName));
    if (!DirectoryExists(FullDir)) CreateDir(FullDir);

    const std::int32_t count = TotalFiles;
    Log(" Files info : (", count, ") :");
    if (Progress) {
        Progress->SetMin(0);
        Progress->SetMax(count);
        Progress->SetPosition(0);
    }
    DescriptionGenerator();

    TUnpackNaming naming;
    TStringList endedEarly, skipped, refused;

    for (std::int32_t i = 0; i < count; ++i) {
        ThrowIfInterrupted();
        const TJFLFileEntry& entry = JFLFileEntries[i];
        const std::string name = ConvertJFLFileNameToString(entry.Name);
        Log(i, ":", name, ",", entry.Size, ",", entry.Offset);
        const std::string outName = naming.NameFor(name);
        try {
            const TEntryExtraction r = ExtractJFLEntry(i, outName, FullDir);
            if (r.Outcome == TEntryExtraction::kSkipped)
                skipped.push_back(Concat(i, ":", name.empty() ? "(empty)" : name));
            else
                naming.Wrote(outName);
            if (r.EndedEarly) endedEarly.push_back(outName);
        } catch (const EFCreateError& e) {
            // A name this file system cannot hold costs only its own entry. Everything else (a
            // full disk, no access, a held file, too many open files, the output directory
            // gone) would fail the entries after it too, so it ends the unpack here.
            const std::string reason = platform::NameRefusalText(e.ErrorCode);
            if (reason.empty() || !DirectoryExists(FullDir)) throw;
            Log("Not written:", outName, " (", reason, ")");
            refused.push_back(Concat(i, ":", name));
        }
        if (Progress) Progress->SetPosition(Progress->Position() + 1);
    }
    if (Progress) Progress->SetPosition(0);

    if (endedEarly.empty() && skipped.empty() && refused.empty()) return;
    TStringList parts;
    if (!endedEarly.empty()) parts.push_back(EndsEarlyText(endedEarly));
    if (!skipped.empty()) parts.push_back(SkippedText(skipped, false));
    if (!refused.empty())
        parts.push_back(Concat(refused.size(), refused.size() == 1 ? " entry was" : " entries were",
                               " not written, the file system refused the name (",
                               NameList(refused), ")"));
    // Names this file system refuses do not make the archive damaged.
    std::string message = endedEarly.empty() && skipped.empty()
                              ? "Incomplete unpack of \"" + JFLFileName + "\":"
                              : "Damaged archive \"" + JFLFileName + "\":";
    for (std::size_t k = 0; k < parts.size(); ++k) message += (k ? "; " : " ") + parts[k];
    throw EJFLDamagedError(message);
}

}  // namespace JFLFile
