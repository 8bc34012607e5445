#include "EntryReading.h"

namespace JFLFile {

std::vector<TJFLListedEntry> ListJFLEntries() {
    std::vector<TJFLListedEntry> rows;
    rows.reserve(JFLFileEntries.size());
    for (std::int32_t i = 0; i < TotalFiles; ++i) {
        const TJFLFileEntry& e = JFLFileEntries[static_cast<std::size_t>(i)];
        const TDecodeResult r = DecodeJFLEntry(e, [](const std::uint8_t*, std::size_t) {});
        rows.push_back(
            {i, ConvertJFLFileNameToString(e.Name), e.Offset, e.Size, r.Written, r.EndedEarly});
    }
    return rows;
}

}  // namespace JFLFile
