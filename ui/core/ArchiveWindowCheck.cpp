// The archive window's background check: the deep check in slices on the worker
// (BackgroundCheck.h), each slice's lengths and findings posted to the table as they come.
#include <memory>

#include "ArchiveWindow.h"
#include "BackgroundCheck.h"

namespace kelvorn_ui {

// The check runs as a chain of short worker jobs: StartCheck queues the first, and each CheckNext
// checks one slice, posts what it found and queues the next while slices remain. One shared
// TCheckState is handed from job to job. The generation ties the chain to one load of the table:
// the worker jobs compare it with workerGeneration_, the posted results with generation_, and
// whichever is out of date drops out.
void TArchiveWindow::StartCheck(std::uint64_t generation) {
    checking_ = true;
    checked_ = 0;
    ShowStatus();
    auto state = std::make_shared<TCheckState>();
    worker_.Queue([this, generation, state] { CheckNext(generation, state); });
}

void TArchiveWindow::CheckNext(std::uint64_t generation, std::shared_ptr<TCheckState> state) {
    if (generation != workerGeneration_) return;
    try {
        TCheckSlice slice = CheckSlice(reader_, *state);
        // Copied out first, because the slice itself is moved into the post below.
        const bool more = slice.More;
        posts_.Post([this, generation, slice = std::move(slice)] {
            if (generation != generation_) return;
            // Lengths starts at the slice's first entry, not the table's: with From 200, entry 205
            // takes Lengths[5].
            for (std::int32_t i = slice.From; i < slice.To; ++i)
                rows_.SetChecked(i, slice.Lengths[static_cast<std::size_t>(i - slice.From)], false,
                                 {});
            for (const JFLFile::TJFLFinding& f : slice.Findings) {
                // A negative entry stands for the archive as a whole, which has no row to carry
                // the finding; only damage raises this count.
                if (f.Entry < 0)
                    archiveFindings_ += f.Damage ? 1 : 0;
                else
                    rows_.AddFinding(f.Entry, f.Damage, f.What);
            }
            checked_ = slice.To;
            checking_ = slice.More;
            view_.CellsChanged();
            ShowStatus();
        });
        if (more) worker_.Queue([this, generation, state] { CheckNext(generation, state); });
    } catch (const JFLFile::EJFLArchiveChanged&) {
        reader_.Discard();
        posts_.Post([this, generation] {
            if (generation == generation_ && !commands_.Busy()) Load(SelectedKeys(), true);
        });
    } catch (const JFLFile::EJFLInterrupted&) {
        reader_.Discard();  // stopped for a newer table, or the window closing
    } catch (const std::exception& e) {
        reader_.Discard();
        posts_.Post([this, generation, message = JFLFile::ExplainedError(e)] {
            if (generation != generation_) return;
            checking_ = false;
            lastStatus_ = "The check stopped: " + message;
            ShowStatus();
        });
    }
}

void TArchiveWindow::Check() {
    if (path_.empty() || commands_.Busy()) return;
    Load(SelectedKeys(), true);
}

}  // namespace kelvorn_ui
