/*
 * Builds one row for each entry of an archive, in table order, running every member through the
 * decoder on the way.
 */
#include "jfl/EntryReading.h"

namespace JFLFile {

std::vector<TJFLListedEntry> ListJFLEntries(TJFLArchive& archive) {
    std::vector<TJFLListedEntry> rows;
    rows.reserve(archive.Entries().size());
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        const TJFLFileEntry& e = archive.Entries()[static_cast<std::size_t>(i)];
        // The sink drops the bytes; only the count of decoded bytes and the early-end flag are
        // wanted.
        const TDecodeResult r = DecodeJFLEntry(archive, e, [](const std::uint8_t*, std::size_t) {});
        std::string stored = ConvertJFLFileNameToString(e.Name);
        TShownName shown = ShowJFLName(stored, archive.Names());
        rows.push_back({i, archive.EntryName(i), std::move(stored), std::move(shown), e.Offset,
                        e.Size, r.Written, r.EndedEarly});
    }
    return rows;
}

}  // namespace JFLFile
