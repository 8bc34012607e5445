// Unpacking the whole open archive into a directory named after it, or chosen entries of it
// into a directory.
#include "jfl/ArchiveExtraction.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "LogLine.h"
#include "Platform.h"
#include "UnpackNames.h"
#include "jfl/DescriptionFile.h"
#include "jfl/EntryExtraction.h"
#include "jfl/JFLArchive.h"
#include "jfl/Paths.h"

namespace JFLFile {

void ExtractFullJFLToDirectory(TJFLArchive& archive, const std::string& DirPath,
                               const TJFLSinks& sinks) {
    const std::string FullDir = JoinPath(DirPath, ArchiveBaseName(archive.Path()));
    if (!DirectoryExists(FullDir)) CreateDir(FullDir);

    const std::int32_t count = archive.Count();
    Log(sinks, " Files info : (", count, ") :");
    if (sinks.Overall) {
        sinks.Overall->SetMin(0);
        sinks.Overall->SetMax(count);
        sinks.Overall->SetPosition(0);
    }
    DescriptionGenerator(archive, sinks);

    std::vector<std::int32_t> all(static_cast<std::size_t>(std::max(count, 0)));
    std::iota(all.begin(), all.end(), 0);
    ExtractJFLEntries(archive, all, FullDir, sinks);
}

TJFLExtracted ExtractJFLEntries(TJFLArchive& archive, const std::vector<std::int32_t>& indices,
                                const std::string& TargetDir, const TJFLSinks& sinks,
                                std::vector<std::string>* written) {
    TUnpackNaming naming(archive);
    TStringList endedEarly, skipped, refused;
    TJFLExtracted extracted;

    for (const std::int32_t i : indices) {
        ThrowIfInterrupted();
        const TJFLFileEntry& entry = archive.Entries()[static_cast<std::size_t>(i)];
        const std::string name = archive.EntryName(i);
        Log(sinks, i, ":", name, ",", entry.Size, ",", entry.Offset);
        const std::string outName = naming.NameFor(name);
        try {
            const TEntryExtraction r = ExtractJFLEntry(archive, i, outName, TargetDir, sinks);
            if (r.Outcome == TEntryExtraction::kSkipped) {
                skipped.push_back(Concat(i, ":", name.empty() ? "(empty)" : name));
            } else {
                naming.Wrote(outName);
                if (written) written->push_back(r.Path);
                ++extracted.Files;
                extracted.Bytes += r.Written;
            }
            if (r.EndedEarly) endedEarly.push_back(outName);
        } catch (const EFCreateError& e) {
            // A name this file system cannot hold costs only its own entry. Everything else (a
            // full disk, no access, a held file, too many open files, the output directory
            // gone) would fail the entries after it too, so it ends the extraction here.
            const std::string reason = platform::NameRefusalText(e.ErrorCode);
            if (reason.empty() || !DirectoryExists(TargetDir)) throw;
            Log(sinks, "Not written:", outName, " (", reason, ")");
            refused.push_back(Concat(i, ":", name));
        }
        if (sinks.Overall) sinks.Overall->SetPosition(sinks.Overall->Position() + 1);
    }
    if (sinks.Overall) sinks.Overall->SetPosition(0);

    if (endedEarly.empty() && skipped.empty() && refused.empty()) return extracted;
    TStringList parts;
    if (!endedEarly.empty()) parts.push_back(EndsEarlyText(endedEarly));
    if (!skipped.empty()) parts.push_back(SkippedText(skipped, false));
    if (!refused.empty())
        parts.push_back(Concat(refused.size(), refused.size() == 1 ? " entry was" : " entries were",
                               " not written, the file system refused the name (",
                               NameList(refused), ")"));
    // Names this file system refuses do not make the archive damaged.
    std::string message = endedEarly.empty() && skipped.empty()
                              ? "Incomplete unpack of \"" + archive.Path() + "\":"
                              : "Damaged archive \"" + archive.Path() + "\":";
    for (std::size_t k = 0; k < parts.size(); ++k) message += (k ? "; " : " ") + parts[k];
    throw EJFLDamagedError(message);
}

}  // namespace JFLFile
