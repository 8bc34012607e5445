/*
 * Decodes one archive member into memory and turns the outcome into a TPreview. The decoder hands
 * its output block by block to a callback, which stops it with a local exception once the preview
 * limit is passed. Success and "too large" both close the reader normally, while the other
 * exceptions discard it. A changed archive or an interruption goes on to the caller; other
 * standard exceptions become a kFailed preview.
 */
#include "PreviewReading.h"

#include <algorithm>
#include <vector>

#include "jfl/EntryReading.h"
#include "jfl/JFLErrors.h"

namespace kelvorn_ui {

// Exactly kPreviewLimit bytes still count as within the limit. A negative length means not known
// yet, so the stored size stands in for it.
bool PreviewWaitsForAsking(const TArchiveRow& row) {
    return row.Length > kPreviewLimit || (row.Length < 0 && row.StoredBytes() > kPreviewLimit);
}

TPreview ReadPreview(JFLFile::TJFLArchive& reader, std::int32_t entry, const TArchiveRow& row,
                     const JFLFile::TJFLNames& names, bool anyway) {
    struct TFull {};
    const auto failed = [&](const std::string& why) {
        TPreview preview;
        preview.Kind = TPreview::kFailed;
        preview.Entry = entry;
        preview.Facts = FactsOf(row, row.Length);
        preview.Text = "Not read: " + why;
        return preview;
    };
    try {
        reader.Reopen();
        std::vector<std::uint8_t> bytes;
        // Its length when the check has told it, else about what it stores.
        bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(
            row.Length >= 0 ? row.Length : row.StoredBytes(), kPreviewLimit + 1)));
        JFLFile::TDecodeResult decoded;
        bool complete = true;
        try {
            decoded = JFLFile::DecodeJFLEntry(
                reader, reader.Entries()[static_cast<std::size_t>(entry)],
                [&](const std::uint8_t* b, std::size_t n) {
                    // The limit is tested after appending, so the last block may overshoot it.
                    // What was gathered is then dropped, as TooLargePreview needs only the row.
                    bytes.insert(bytes.end(), b, b + n);
                    if (!anyway && static_cast<std::int64_t>(bytes.size()) > kPreviewLimit)
                        throw TFull{};
                });
        } catch (const TFull&) {
            complete = false;
        }
        reader.Close();
        return complete ? MakePreview(row, std::move(bytes), true, decoded.EndedEarly, names)
                        : TooLargePreview(row);
    } catch (const JFLFile::EJFLArchiveChanged&) {
        reader.Discard();
        throw;
    } catch (const JFLFile::EJFLInterrupted&) {
        reader.Discard();
        throw;
    } catch (const std::bad_alloc&) {
        // Has to stand before the std::exception handler, which would catch it too. It also covers
        // memory running out in MakePreview, after the reader was closed.
        reader.Discard();
        return failed("too large for the memory at hand");
    } catch (const std::exception& e) {
        reader.Discard();
        return failed(JFLFile::ExplainedError(e));
    }
}

}  // namespace kelvorn_ui
