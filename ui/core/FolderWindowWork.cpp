// What the folder window does behind its table, on its worker: the copies of the names several
// archives hold compared (FindJFLDuplicates), then each archive's check in slices
// (BackgroundCheck.h), and the preview of the member selected (PreviewReading.h). Each reads
// an archive only while it is the file whose table the window shows: one that changed has the
// folder read again.
#include <memory>

#include "BackgroundCheck.h"
#include "FolderWindow.h"
#include "jfl/FolderDuplicates.h"
#include "jfl/JFLErrors.h"

namespace kelvorn_ui {

// The check of the folder's archives, one after another, between its slices.
struct TFolderWindow::TFolderCheck {
    // Copied when the check is queued, so a later change of archives_ does not shift the archive
    // numbers it counts by.
    std::vector<TArchiveInfo> Archives;  // as the rows were read
    std::size_t Archive = 0;             // the one being checked
    bool Started = false;                // its table read
    TCheckState State;
};

// Leaves the reader holding the archive's table with the file closed. A table already held is kept
// when path and stamp match and it has entries; otherwise the file is opened again. The stamp is
// compared once more after that, which catches a file replaced between the folder's reading and
// this one: its entries need not line up with the rows shown.
void TFolderWindow::ReadTableOf(JFLFile::TJFLArchive& reader, const TArchiveInfo& archive) {
    if (reader.Path() == archive.Path && reader.Stamp() == archive.Stamp && reader.Count() > 0)
        return;
    reader.OpenForReading(archive.Path);
    reader.Close();
    if (reader.Stamp() != archive.Stamp) throw JFLFile::EJFLArchiveChanged(archive.Path);
}

void TFolderWindow::StartBackground(std::uint64_t generation) {
    comparing_ = true;
    checking_ = true;
    checked_ = 0;
    ShowStatus();
    // Queued ahead of the first slice of the check.
    CompareCopies(generation);
    auto check = std::make_shared<TFolderCheck>();
    check->Archives = archives_;
    worker_.Queue([this, generation, check] { CheckNext(generation, check); });
}

void TFolderWindow::CompareCopies(std::uint64_t generation) {
    // Folder and names are copied into the task, because it runs later on the worker, when the
    // window may show something else.
    const std::string folder = folder_;
    const JFLFile::TJFLNames names = ShownNames();
    worker_.Queue([this, generation, folder, names] {
        // A generation is tested twice: against workerGeneration_ when a task starts on the
        // worker, and against generation_ when its posted result is handled. Work of an older
        // reading is thus neither begun nor shown.
        if (generation != workerGeneration_) return;
        try {
            auto duplicates = std::make_shared<JFLFile::TJFLDuplicates>(
                JFLFile::FindJFLDuplicates(folder, names));
            posts_.Post([this, generation, duplicates] {
                if (generation != generation_) return;
                comparing_ = false;
                rows_.SetCopies(*duplicates);
                DropHiddenSelection();
            });
        } catch (const JFLFile::EJFLInterrupted&) {
            // a newer reading, or the window closing
        } catch (const std::exception& e) {
            posts_.Post([this, generation, message = JFLFile::ExplainedError(e)] {
                if (generation != generation_) return;
                comparing_ = false;
                lastStatus_ = "The copies were not compared: " + message;
                ShowStatus();
            });
        }
    });
}

// Checks one slice and queues itself again, so other work of the worker gets a turn between
// slices. The state travels in the shared TFolderCheck. The chain ends when the generation is old,
// the archives run out, the file changed or the reading was interrupted.
void TFolderWindow::CheckNext(std::uint64_t generation, std::shared_ptr<TFolderCheck> check) {
    if (generation != workerGeneration_) return;
    // Unreadable archives are passed over. With three archives of which the second is unreadable,
    // Archive goes 0, 2, 3, and 3 ends the check.
    while (check->Archive < check->Archives.size() && !check->Archives[check->Archive].Readable)
        ++check->Archive;
    if (check->Archive == check->Archives.size()) {
        posts_.Post([this, generation] {
            if (generation != generation_) return;
            checking_ = false;
            ShowStatus();
        });
        return;
    }
    // Taken before the index moves on: after an archive's last slice check->Archive already names
    // the next one, while the posted results still belong to this one.
    const auto archive = static_cast<std::int32_t>(check->Archive);
    try {
        if (!check->Started) {
            ReadTableOf(checkReader_, check->Archives[check->Archive]);
            // The state carries on from slice to slice within one archive, so each archive starts
            // with a new one.
            check->State = TCheckState{};
            check->Started = true;
        }
        TCheckSlice slice = CheckSlice(checkReader_, check->State);
        if (!slice.More) {
            ++check->Archive;
            check->Started = false;
        }
        posts_.Post([this, generation, archive, slice = std::move(slice)] {
            if (generation != generation_) return;
            // Lengths starts at the slice's first entry: when From is 200, entry 203 has its
            // length in Lengths[3]. The lengths are set before the findings are added to the same
            // rows.
            for (std::int32_t i = slice.From; i < slice.To; ++i)
                rows_.SetChecked(
                    archive, i, slice.Lengths[static_cast<std::size_t>(i - slice.From)], false, "");
            for (const JFLFile::TJFLFinding& f : slice.Findings) {
                // Damage is counted even when it belongs to no entry (a negative Entry), though
                // there is then no row to mark. A finding that is no damage marks its row without
                // being counted.
                if (!f.Damage) {
                    if (f.Entry >= 0) rows_.AddFinding(archive, f.Entry, false, f.What);
                    continue;
                }
                ++damaged_;
                if (f.Entry >= 0) rows_.AddFinding(archive, f.Entry, true, f.What);
            }
            checked_ += slice.To - slice.From;
            view_.CellsChanged();
            ShowStatus();
        });
        worker_.Queue([this, generation, check] { CheckNext(generation, check); });
    } catch (const JFLFile::EJFLArchiveChanged&) {
        // No further slice is queued here. The folder is loaded again with the selection carried
        // over as keys, since row numbers may differ in the new table; while a command is busy no
        // load is started.
        checkReader_.Discard();
        posts_.Post([this, generation] {
            if (generation == generation_ && !commands_.Busy()) Load(KeysOf(selected_), true);
        });
    } catch (const JFLFile::EJFLInterrupted&) {
        checkReader_.Discard();  // stopped for newer rows, or the window closing
    } catch (const std::exception& e) {
        // This archive's check stops here; the next one's goes on.
        checkReader_.Reset();
        // The name is copied before the index moves on, for the message about the archive that
        // failed.
        const std::string relative = check->Archives[check->Archive].Relative;
        ++check->Archive;
        check->Started = false;
        posts_.Post([this, generation, relative, message = JFLFile::ExplainedError(e)] {
            if (generation != generation_) return;
            lastStatus_ = "The check of " + relative + " stopped: " + message;
            ShowStatus();
        });
        worker_.Queue([this, generation, check] { CheckNext(generation, check); });
    }
}

// Gives the selected row when exactly one is selected and it can be read, else -1. The size is
// tested first because front() needs a selection that is not empty.
std::int32_t TFolderWindow::ChosenMember() const {
    if (selected_.size() != 1 || rows_.Row(selected_.front()).Unreadable()) return -1;
    return selected_.front();
}

// Decides on the window's side whether a reading is needed at all, then has the worker read the
// member and post the preview back. `anyway` lifts the wait that large members are otherwise put
// to.
void TFolderWindow::RequestPreview(bool anyway) {
    // Another member chosen, or none, or several: the sound playing stops first.
    const std::int32_t row = ChosenMember();
    sound_.Chose(row);
    if (row < 0) {
        // Ask comes first in the condition, so it is told that no row is chosen whatever the
        // selection is. With an empty selection the blank preview is shown even if Ask returns
        // false.
        if (preview_.Ask(-1, false) || selected_.empty()) sound_.Show(TPreview{}, -1);
        return;
    }
    if (!preview_.Ask(row, anyway)) return;
    const TArchiveRow member = MemberRow(row);
    if (!anyway && PreviewWaitsForAsking(member)) {
        sound_.Show(TooLargePreview(member), row);
        return;
    }
    const std::uint64_t generation = generation_;
    const JFLFile::TJFLNames names = ShownNames();
    // Like the names and the member's row, the archive's description is copied, so the worker does
    // not read the window's tables while they may change.
    const TArchiveInfo archive = archives_[static_cast<std::size_t>(rows_.Row(row).Archive)];
    worker_.Queue(
        [this, generation, row, member, names, archive, anyway] {
            // The request may have waited in the queue while another row was chosen; its archive
            // is then not read at all.
            if (generation != workerGeneration_ || !preview_.Wanted(row)) return;
            TPreview preview;
            try {
                ReadTableOf(previewReader_, archive);
                preview = ReadPreview(previewReader_, member.Index, member, names, anyway);
            } catch (const JFLFile::EJFLArchiveChanged&) {
                previewReader_.Reset();
                posts_.Post([this, generation] {
                    if (generation == generation_ && !commands_.Busy())
                        Load(KeysOf(selected_), true);
                });
                return;
            } catch (const JFLFile::EJFLInterrupted&) {
                return;
            } catch (const std::exception& e) {
                // The table could not be read again: the preview says why.
                previewReader_.Reset();
                preview.Kind = TPreview::kFailed;
                preview.Entry = member.Index;
                preview.Facts = FactsOf(member, member.Length);
                preview.Text = "Not read: " + JFLFile::ExplainedError(e);
            }
            posts_.Post([this, generation, row, preview = std::move(preview)] {
                // Tested again on arrival: the selection can have moved on during the reading, and
                // a late preview must not replace that of the row now shown.
                if (generation == generation_ && preview_.Shown() == row) sound_.Show(preview, row);
            });
        },
        true);
}

void TFolderWindow::PreviewAnyway() {
    RequestPreview(true);
}

void TFolderWindow::PlayOrStop() {
    const std::int32_t row = ChosenMember();
    // The second argument is true when the preview shown is that of the chosen row; with no row
    // chosen the call passes -1 and false.
    sound_.PlayOrStop(row, row >= 0 && preview_.Shown() == row);
}

void TFolderWindow::SoundTick() {
    sound_.Tick();
}

void TFolderWindow::Tick() {
    sound_.ShowPlayback();  // the output may have learnt meanwhile that there is no device
}

void TFolderWindow::Closing() {
    sound_.Stop();
}

}  // namespace kelvorn_ui
