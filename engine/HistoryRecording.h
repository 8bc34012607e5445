// Recording a step that replaces an archive in the archive's history, around the moment its new
// version takes its place: before it, what gives the other version back is kept and the step is
// written as pending; after it, the step is settled as made, or after a failure as not made.
// TJFLChangeRecording does this for a change (an edit, a pack over an archive) inside the
// commands' brackets (JFLCommands.h), so that every front end records alike; undo and redo
// (History.h) write their steps through the same THistoryWrite.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HistoryStore.h"
#include "VersionRecipe.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/History.h"
#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// One step written into a history whose folder is held.
class THistoryWrite {
  public:
    THistoryWrite(std::unique_ptr<THistoryFolder> folder, THistoryState state);
    // Abandons a step begun and not placed.
    ~THistoryWrite();
    THistoryWrite(const THistoryWrite&) = delete;
    THistoryWrite& operator=(const THistoryWrite&) = delete;

    THistoryFolder& Folder() { return *folder_; }
    THistoryState& State() { return state_; }

    // Keeps for record `id` what makes the version `version` (at hand, held) by `recipe`: a
    // recipe's data file, or the version whole, to be linked (or copied) by Begin.
    THistoryData Keep(std::uint64_t id, const TJFLRecipe& recipe, TFileStream& version);
    // Writes `pending` (with the state as it is) before the new version takes the archive's place,
    // then links a version kept whole to `version` (a copy where it cannot be linked).
    void Begin(THistoryPending pending, TFileStream& version);
    // The new version is in place as `placed` (File.Size -1: not told): the step is made.
    void Placed(const platform::TVersionStamp& placed);
    // The new version did not take the archive's place: the step is undone from the history.
    // Raises nothing.
    void Abandoned() noexcept;

  private:
    std::unique_ptr<THistoryFolder> folder_;
    THistoryState state_;
    bool begun_ = false;
};

// Settles a step that a process left pending (it held the folder's lock until it died), by what
// the archive is now (`now`: the stamp of the file held, none when there is none), in `state`;
// removes the files no longer needed once the state is saved.
void SettleLeftStep(THistoryFolder& folder, THistoryState& state,
                    const std::optional<platform::TVersionStamp>& now);

// The recording of one change of an archive, from before its new version takes the archive's
// place until after. None of its calls raises but for an interrupt: a history that cannot be
// written is a warning to the sinks (which names it), and the change goes on.
class TJFLChangeRecording {
  public:
    explicit TJFLChangeRecording(const TJFLSinks& sinks) : sinks_(sinks) {}
    ~TJFLChangeRecording() { Abandoned(); }
    TJFLChangeRecording(const TJFLChangeRecording&) = delete;
    TJFLChangeRecording& operator=(const TJFLChangeRecording&) = delete;

    // `archive` holds its new version, whole, not yet in place, and the file it replaces (none:
    // nothing is recorded). `copied`: the ranges that the new version took from the old one (none:
    // the old one is kept whole).
    void Prepare(TJFLArchive& archive, const TJFLChangeNote& note,
                 const std::vector<TJFLCopiedRange>& copied);
    // After TJFLArchive::Close put the new version in place.
    void Placed(const platform::TVersionStamp& placed);
    // After a failure left the file as it was.
    void Abandoned() noexcept;

  private:
    const TJFLSinks& sinks_;
    std::string archivePath_;
    std::unique_ptr<THistoryWrite> write_;
};

// Puts the new version that `archive` holds in its file's place (TJFLArchive::Close), the change
// recorded in the history of the file it replaces as `note` says, `copied` being the ranges the
// new version took from the old one (none: the old one is kept whole). A history that cannot
// record it is a warning to the sinks; a failure to put the version in place leaves the history
// as it was.
void CloseRecordedJFLArchive(TJFLArchive& archive, const TJFLChangeNote& note,
                             const std::vector<TJFLCopiedRange>& copied, const TJFLSinks& sinks);

// The ranges an applied edit copied from the old version to the new one: each entry it kept
// whole, from its old Offset (`oldOffsets`, by old index) to its new one (the archive's table
// now).
std::vector<TJFLCopiedRange> JFLEditCopies(const TJFLEdit& edit,
                                           const std::vector<std::int32_t>& oldOffsets);

}  // namespace JFLFile
