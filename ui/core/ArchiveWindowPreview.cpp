// The archive window's preview: the selected member read on the worker (up to the preview's limit
// unless the user asks for all of it) and made into what the pane shows (MemberPreview.h).
#include <algorithm>

#include "ArchiveWindow.h"
#include "jfl/EntryReading.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

void TArchiveWindow::RequestPreview(bool anyway) {
    if (selected_.size() != 1) {
        if (previewed_ != -1 || selected_.empty()) view_.ShowPreview(TPreview{});
        previewed_ = -1;
        latestPreview_ = -1;
        return;
    }
    const std::int32_t entry = selected_.front();
    if (!anyway && previewed_ == entry) return;
    previewed_ = entry;
    latestPreview_ = entry;
    const TArchiveRow row = rows_.Entry(entry);
    if (!anyway &&
        (row.Length > kPreviewLimit || (row.Length < 0 && row.StoredBytes() > kPreviewLimit))) {
        view_.ShowPreview(TooLargePreview(row));
        return;
    }
    const std::uint64_t generation = generation_;
    const JFLFile::TJFLNames names = ShownNames();
    worker_.Queue(
        [this, generation, entry, row, names, anyway] {
            if (generation != workerGeneration_ || latestPreview_ != entry) return;
            struct TFull {};
            TPreview preview;
            try {
                reader_.Reopen();
                std::vector<std::uint8_t> bytes;
                // Its length when the check has told it, else about what it stores.
                bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(
                    row.Length >= 0 ? row.Length : row.StoredBytes(), kPreviewLimit + 1)));
                JFLFile::TDecodeResult decoded;
                bool complete = true;
                try {
                    decoded = JFLFile::DecodeJFLEntry(
                        reader_, reader_.Entries()[static_cast<std::size_t>(entry)],
                        [&](const std::uint8_t* b, std::size_t n) {
                            bytes.insert(bytes.end(), b, b + n);
                            if (!anyway && static_cast<std::int64_t>(bytes.size()) > kPreviewLimit)
                                throw TFull{};
                        });
                } catch (const TFull&) {
                    complete = false;
                }
                reader_.Close();
                preview = complete
                              ? MakePreview(row, std::move(bytes), true, decoded.EndedEarly, names)
                              : TooLargePreview(row);
            } catch (const JFLFile::EJFLArchiveChanged&) {
                reader_.Discard();
                posts_.Post([this, generation] {
                    if (generation == generation_ && !command_) Load(SelectedKeys(), true);
                });
                return;
            } catch (const JFLFile::EJFLInterrupted&) {
                reader_.Discard();
                return;
            } catch (const std::bad_alloc&) {
                reader_.Discard();
                preview.Kind = TPreview::kFailed;
                preview.Entry = entry;
                preview.Facts = FactsOf(row, row.Length);
                preview.Text = "Not read: too large for the memory at hand";
            } catch (const std::exception& e) {
                reader_.Discard();
                preview.Kind = TPreview::kFailed;
                preview.Entry = entry;
                preview.Facts = FactsOf(row, row.Length);
                preview.Text = "Not read: " + JFLFile::ExplainedError(e);
            }
            posts_.Post([this, generation, entry, preview = std::move(preview)] {
                if (generation == generation_ && previewed_ == entry) view_.ShowPreview(preview);
            });
        },
        true);
}

void TArchiveWindow::PreviewAnyway() {
    RequestPreview(true);
}

}  // namespace kelvorn_ui
