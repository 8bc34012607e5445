// Reading the members of the open archive without writing them anywhere: the one place that
// seeks to an entry's data and decodes its chunk stream, for extraction, the checks, verify,
// the listing and comparisons alike.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jfl/JFLArchive.h"
#include "jfl/NameText.h"

namespace JFLFile {

// Seeks `archive` to the entry's Offset and decodes its chunk stream into
// sink(const std::uint8_t*, std::size_t) while the position lies below the entry's end mark
// (DecodeChunks). Afterwards the archive stands where decoding stopped.
template <class Sink>
TDecodeResult DecodeJFLEntry(TFileStream& archive, const TJFLFileEntry& entry, Sink&& sink) {
    archive.Seek(entry.Offset);
    return DecodeChunks(archive, EndMark(entry), std::forward<Sink>(sink));
}

// The same on an open archive; one being edited is read as it was (ReadingStream).
template <class Sink>
TDecodeResult DecodeJFLEntry(TJFLArchive& archive, const TJFLFileEntry& entry, Sink&& sink) {
    return DecodeJFLEntry(archive.ReadingStream(), entry, std::forward<Sink>(sink));
}

// One member decoded on demand, a chunk at a time, for reading two members side by side
// without holding either: the decoding of DecodeJFLEntry, pulled instead of pushed. The
// archive stream must not be used for anything else until the member is read.
class TJFLEntryDecoder {
  public:
    // Seeks `archive` to the entry's Offset.
    TJFLEntryDecoder(TFileStream& archive, const TJFLFileEntry& entry)
        : archive_(archive), endMark_(EndMark(entry)) {
        archive_.Seek(entry.Offset);
    }

    // The next piece of the member's content (1 to kMaxChunkOutput bytes), valid until the
    // next call; false, with n set to 0, once the member is decoded or its data has run out.
    bool Next(const std::uint8_t*& data, std::size_t& n) {
        n = 0;
        while (!done_) {
            if (archive_.Position() >= endMark_) break;
            const bool more =
                DecodeChunk(archive_, buf_, result_, [&](const std::uint8_t* p, std::size_t k) {
                    data = p;
                    n = k;
                });
            if (!more) done_ = true;
            if (n > 0) return true;
        }
        done_ = true;
        return false;
    }

    // What decoding gave so far: all of it once Next has returned false.
    const TDecodeResult& Result() const { return result_; }

  private:
    TFileStream& archive_;
    std::int64_t endMark_;
    std::uint8_t buf_[256];
    TDecodeResult result_;
    bool done_ = false;
};

// One entry of an archive as a listing shows it.
struct TJFLListedEntry {
    std::int32_t Index = 0;
    std::string Name;        // as the archive's names give it (TJFLArchive::EntryName)
    std::string StoredName;  // the name's bytes as stored (ConvertJFLFileNameToString)
    TShownName Shown;        // the name as people see it (ShowJFLName)
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
    std::int64_t Length = 0;  // bytes the member decodes to
    bool EndedEarly = false;  // its data ran out before its end mark
};

// Every entry of the open archive in table order, each member decoded to learn its length.
std::vector<TJFLListedEntry> ListJFLEntries(TJFLArchive& archive);

}  // namespace JFLFile
