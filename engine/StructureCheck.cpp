/*
 * Walks the archive's table and reports each entry whose Offset lies past the end of the stream,
 * one line each. The report is never empty: "+0" stands alone when no entry was reported.
 */
#include "jfl/StructureCheck.h"

#include "LogLine.h"
#include "jfl/JFLArchive.h"

namespace JFLFile {

TStringList CheckJFLStructure(TJFLArchive& archive) {
    TStringList report;
    const std::int64_t length = archive.Stream().Size();
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        const TJFLFileEntry& e = archive.Entries()[static_cast<std::size_t>(i)];
        if (static_cast<std::int64_t>(e.Offset) > length)
            report.push_back(Concat("!1 ", e.Offset, ">", e.Size, " ", archive.EntryName(i)));
    }
    if (report.empty()) report.push_back("+0");
    return report;
}

}  // namespace JFLFile
