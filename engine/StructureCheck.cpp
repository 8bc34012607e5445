// The structure check: entries whose data would start past the end of the file.
#include "JFLFile.h"
#include "LogLine.h"
#include "NameEncoding.h"

namespace JFLFile {

TStringList CheckJFLStructure() {
    TStringList report;
    const std::int64_t length = JFLFileStream->Size();
    for (std::int32_t i = 0; i < TotalFiles; ++i) {
        const TJFLFileEntry& e = JFLFileEntries[i];
        if (static_cast<std::int64_t>(e.Offset) > length)
            report.push_back(Concat("!1 ", e.Offset, ">", e.Size, " ", JFLEntryName(e)));
    }
    if (report.empty()) report.push_back("+0");
    return report;
}

}  // namespace JFLFile
