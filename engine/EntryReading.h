// Reading the members of the open archive without writing them anywhere: the one place that
// seeks to an entry's data and decodes its chunk stream, for extraction, the checks, verify,
// the listing and comparisons alike.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "JFLFile.h"

namespace JFLFile {

// Seeks the open archive to the entry's Offset and decodes its chunk stream into
// sink(const std::uint8_t*, std::size_t) while the position lies below the entry's end mark
// (DecodeChunks). Afterwards the archive stands where decoding stopped.
template <class Sink>
TDecodeResult DecodeJFLEntry(const TJFLFileEntry& entry, Sink&& sink) {
    TFileStream& archive = *JFLFileStream;
    archive.Seek(entry.Offset);
    return DecodeChunks(archive, EndMark(entry), std::forward<Sink>(sink));
}

// One entry of the open archive as a listing shows it.
struct TJFLListedEntry {
    std::int32_t Index = 0;
    std::string Name;  // as ConvertJFLFileNameToString gives it
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
    std::int64_t Length = 0;  // bytes the member decodes to
    bool EndedEarly = false;  // its data ran out before its end mark
};

// Every entry of the open archive in table order, each member decoded to learn its length.
std::vector<TJFLListedEntry> ListJFLEntries();

}  // namespace JFLFile
