// The archive window's preview: the selected member read on the worker (PreviewReading.h) and
// shown in the pane.
#include "ArchiveWindow.h"

namespace kelvorn_ui {

// A preview is requested by the window, read on the worker and posted back, and the user may have
// moved on at either point. The worker job therefore checks the generation and the wanted entry
// before it reads, and the post checks both again before it shows anything. PreviewAnyway takes
// the same path but skips the question asked for large members.
void TArchiveWindow::RequestPreview(bool anyway) {
    // Another member chosen, or none, or several: the sound playing stops first.
    const std::int32_t chosen = selected_.size() == 1 ? selected_.front() : -1;
    sound_.Chose(chosen);
    if (selected_.size() != 1) {
        // Ask comes first so that it is told of the lost choice even when the selection is empty.
        if (preview_.Ask(-1, false) || selected_.empty()) ShowPreview(TPreview{});
        return;
    }
    const std::int32_t entry = selected_.front();
    if (!preview_.Ask(entry, anyway)) return;
    // A copy, since the worker uses it while the window may replace rows_.
    const TArchiveRow row = rows_.Entry(entry);
    if (!anyway && PreviewWaitsForAsking(row)) {
        ShowPreview(TooLargePreview(row));
        return;
    }
    const std::uint64_t generation = generation_;
    const JFLFile::TJFLNames names = ShownNames();
    worker_.Queue(
        [this, generation, entry, row, names, anyway] {
            if (generation != workerGeneration_ || !preview_.Wanted(entry)) return;
            TPreview preview;
            try {
                preview = ReadPreview(reader_, entry, row, names, anyway);
            } catch (const JFLFile::EJFLArchiveChanged&) {
                posts_.Post([this, generation] {
                    if (generation == generation_ && !commands_.Busy()) Load(SelectedKeys(), true);
                });
                return;
            } catch (const JFLFile::EJFLInterrupted&) {
                return;
            }
            posts_.Post([this, generation, entry, preview = std::move(preview)] {
                if (generation == generation_ && preview_.Shown() == entry) ShowPreview(preview);
            });
        },
        true);
}

void TArchiveWindow::PreviewAnyway() {
    RequestPreview(true);
}

}  // namespace kelvorn_ui
