/*
 * Records a change of an archive so that it can be undone, in two phases around the moment the new
 * version takes the old one's place. Prepare stores what the change takes out and saves a pending
 * step; after the archive is closed, Placed settles that step as made, while Abandoned settles it
 * as not made. A step left pending on disk is settled by SettleLeftStep when the next change is
 * prepared. Trouble with the history that surfaces as an EJFLError becomes a warning, and the
 * change itself goes on.
 */
#include "HistoryRecording.h"

#include <chrono>

#include "LogLine.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// Record 7 with serial 8 gives "r7-8.version" for a whole old version and "r7-8.kvr" for recipe
// data.
std::string DataName(std::uint64_t id, std::uint64_t serial, bool whole) {
    return Concat("r", id, "-", serial, whole ? ".version" : ".kvr");
}

// Callers save the state first: a stop in between then leaves spare files, not a saved state that
// names files already gone.
void RemoveAll(const THistoryFolder& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) RemoveFile(folder.FilePath(name));
}

// Wall-clock milliseconds, since TrimHistoryStore compares the times of records from different
// archives' histories.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// ---- THistoryWrite ----

THistoryWrite::THistoryWrite(std::unique_ptr<THistoryFolder> folder, THistoryState state)
    : folder_(std::move(folder)), state_(std::move(state)) {}

THistoryWrite::~THistoryWrite() {
    if (begun_) Abandoned();
}

THistoryData THistoryWrite::Keep(std::uint64_t id, const TJFLRecipe& recipe, TFileStream& version) {
    THistoryData data;
    const bool whole = recipe.Whole();
    data.File = DataName(id, state_.NextId++, whole);
    // A whole version gets only its name and size here. Begin makes the file, after the state that
    // names it has been saved.
    if (whole) {
        data.Kind = THistoryKeep::kLinked;
        data.Size = version.Size();
        return data;
    }
    const TJFLKeptFile kept = WriteRecipeData(folder_->FilePath(data.File), recipe, version);
    data.Size = kept.Size;
    data.Checksum = kept.Checksum;
    HistoryStepReached("kept");
    return data;
}

void THistoryWrite::Begin(THistoryPending pending, TFileStream& version) {
    // A reference into pending, so what the copying branch sets in data is part of the state saved
    // the second time.
    THistoryData& data = pending.Record.Data;
    pending.Linked = data.Kind == THistoryKeep::kLinked;
    state_.Pending = pending;
    folder_->Save(state_);
    // Set only once the pending step is on disk; if that save throws, the destructor has nothing
    // to settle.
    begun_ = true;
    HistoryStepReached("pending");
    if (!pending.Linked) return;
    int err = 0;
    const std::string path = folder_->FilePath(data.File);
    if (version.LinkAs(path, err)) {
        HistoryStepReached("linked");
        return;
    }
    // Another file system, or a system that links no open file: the version is copied.
    const TJFLKeptFile kept = CopyWholeVersion(path, version);
    // The saved state still says the version is linked, so it is corrected and saved again with
    // the copy's size and checksum.
    data.Kind = THistoryKeep::kCopied;
    data.Size = kept.Size;
    data.Checksum = kept.Checksum;
    pending.Linked = false;
    state_.Pending = pending;
    folder_->Save(state_);
    HistoryStepReached("linked");
}

void THistoryWrite::Placed(const platform::TVersionStamp& placed) {
    HistoryStepReached("placed");
    // Cleared before settling, which can throw: the destructor would otherwise settle a change
    // that was made as kNotMade.
    begun_ = false;
    std::optional<platform::TVersionStamp> now = placed;
    // A negative size means the given stamp cannot be used, so the stamp is read at the archive's
    // path, or left out if that fails.
    if (placed.File.Size < 0) {
        platform::TVersionStamp there;
        now = platform::VersionStampAt(state_.Archive, there) ? std::optional(there) : std::nullopt;
    }
    const std::vector<std::string> unused =
        SettlePending(state_, THistoryOutcome::kMade, now, *folder_, true);
    folder_->Save(state_);
    HistoryStepReached("settled");
    RemoveAll(*folder_, unused);
    folder_->RemoveUnused(state_);
}

void THistoryWrite::Abandoned() noexcept {
    if (!begun_) return;
    // Cleared first, so that the destructor's later call does not settle the step a second time.
    begun_ = false;
    try {
        platform::TVersionStamp there;
        const std::optional<platform::TVersionStamp> now =
            platform::VersionStampAt(state_.Archive, there) ? std::optional(there) : std::nullopt;
        const std::vector<std::string> unused =
            SettlePending(state_, THistoryOutcome::kNotMade, now, *folder_, true);
        folder_->Save(state_);
        RemoveAll(*folder_, unused);
    } catch (const std::exception&) {
        // The step stays pending: whoever opens the history next settles it.
    }
}

// Unlike Placed and Abandoned, this does not know how the step ended, and infers it from the
// archive's present stamp. It must run before Begin, which overwrites state.Pending.
void SettleLeftStep(THistoryFolder& folder, THistoryState& state,
                    const std::optional<platform::TVersionStamp>& now) {
    if (state.Pending.Step == THistoryStep::kNone) return;
    const THistoryOutcome outcome = PendingOutcome(state.Pending, now);
    const std::vector<std::string> unused = SettlePending(state, outcome, now, folder, true);
    folder.Save(state);
    RemoveAll(folder, unused);
}

// ---- TJFLChangeRecording ----

void TJFLChangeRecording::Prepare(TJFLArchive& archive, const TJFLChangeNote& note,
                                  const std::vector<TJFLCopiedRange>& copied) {
    TFileStream& stream = archive.Stream();
    TFileStream* old = stream.Original();
    if (!old) return;  // a new archive: nothing to give back
    archivePath_ = archive.Path();
    const std::int64_t budget = HistoryBudget();
    if (budget <= 0) return;  // turned off
    const std::string root = HistoryRoot();
    std::string where = root;
    const auto notRecorded = [&](const std::string& why) {
        Warn(sinks_, Concat("This change of ", Quoted(archivePath_), " cannot be undone: ", why));
    };
    if (root.empty()) {
        notRecorded("there is no folder to keep its history in (no home folder)");
        return;
    }
    // The history is opened under this path, and state.Archive keeps it for reading the archive's
    // stamp later.
    const std::string canonical = platform::CanonicalPath(archive.Path());
    if (canonical.empty()) {
        notRecorded("the system does not tell where the archive is");
        return;
    }
    const TJFLRecipe recipe = InverseRecipe(copied, old->Size(), stream.Size());
    // Reckoned before anything is written, so that room can be made first. A change with names of
    // 5 and 7 bytes adds 5 + 7 + 17 = 29.
    std::int64_t cost = recipe.Whole() ? old->Size() : recipe.DataSize();
    for (const TJFLEditChange& c : note.Changes)
        cost += static_cast<std::int64_t>(c.Name.size() + c.NewName.size()) + 17;

    try {
        std::unique_ptr<THistoryFolder> folder = THistoryFolder::Open(root, canonical, true);
        where = folder->Path();
        THistoryState state;
        if (folder->State()) {
            state = *folder->State();
        } else {
            if (!folder->Damage().empty())
                Warn(sinks_, Concat("The history of ", Quoted(archivePath_), " (", where,
                                    ") was damaged and starts afresh: ", folder->Damage()));
            state.Archive = canonical;
        }
        platform::TVersionStamp before;
        if (!old->VersionStamp(before)) throw EReadError(archive.Path());
        SettleLeftStep(*folder, state, before);
        // Settling may have let go of a link to the archive, which moves its change time.
        if (!old->VersionStamp(before)) throw EReadError(archive.Path());
        if (cost > budget) {
            notRecorded(Concat("what it takes out (", Plural(cost, "byte", "bytes"),
                               ") is more than the history's budget (",
                               Plural(budget, "byte", "bytes"), ", KELVORN_HISTORY_BUDGET)"));
            // The change goes ahead unrecorded, so the earlier records are given up too, and
            // without a head the next change cannot count as continuing them.
            state.Records.clear();
            state.Done = 0;
            state.HasHead = false;
            folder->Save(state);
            folder->RemoveUnused(state);
            return;
        }
        // True only if the archive is still the version the history knows as its head; a change
        // made elsewhere gives another stamp. Settling has to come first, as it works on the same
        // state.
        const bool continues = state.HasHead && state.Head == before;
        // With a budget of 100 and a cost of 30, records are dropped until the store holds at most
        // 70 or none is left to give up. This archive's own trimmed state is not saved there but
        // by Begin.
        TrimHistoryStore(root, budget, cost, folder.get(), &state);

        // folder and state are moved from here on, so the code below goes through write_ and s.
        // The error text uses where, copied earlier.
        write_ = std::make_unique<THistoryWrite>(std::move(folder), std::move(state));
        THistoryState& s = write_->State();
        THistoryPending pending;
        pending.Step = THistoryStep::kChange;
        THistoryRecord& rec = pending.Record;
        rec.Id = s.NextId++;
        rec.When = Now();
        rec.Command = note.Command;
        rec.Names = note.Names;
        rec.ChangeCount = note.Changes.size();
        rec.SizeBefore = old->Size();
        rec.SizeAfter = stream.Size();
        if (!note.Changes.empty()) {
            rec.WhatFile = Concat("r", rec.Id, ".what");
            rec.What = WriteHistoryWhat(write_->Folder().FilePath(rec.WhatFile), note.Changes);
        }
        rec.Data = write_->Keep(rec.Id, recipe, *old);
        // The pending step carries the identity of both versions, old and new, for PendingOutcome
        // to weigh against the stamp found later.
        platform::TFileStamp fresh;
        if (!stream.Stamp(fresh)) throw EReadError(stream.Path());
        pending.Before = before;
        pending.NewDevice = fresh.Device;
        pending.NewFile = fresh.File;
        pending.NewSize = stream.Size();
        pending.Continues = continues;
        write_->Begin(std::move(pending), *old);
    } catch (const EJFLInterrupted&) {
        // An interruption stops the change as well, whereas the EJFLError below costs only its
        // undo record.
        Abandoned();
        throw;
    } catch (const EJFLError& e) {
        Abandoned();
        notRecorded(Concat("its history (", where, ") could not be written: ", ExplainedError(e)));
    }
}

void TJFLChangeRecording::Placed(const platform::TVersionStamp& placed) {
    if (!write_) return;
    // Taken out of the member, so a later Abandoned finds nothing to do. The archive is already in
    // place, so a failure below can only be warned about.
    const std::unique_ptr<THistoryWrite> write = std::move(write_);
    try {
        write->Placed(placed);
    } catch (const std::exception& e) {
        Warn(sinks_, Concat("The history of ", Quoted(archivePath_), " (", write->Folder().Path(),
                            ") could not note that the change was made: ", ExplainedError(e),
                            "; it does so when it is next used"));
    }
}

void TJFLChangeRecording::Abandoned() noexcept {
    if (!write_) return;
    write_->Abandoned();
    write_.reset();
}

void CloseRecordedJFLArchive(TJFLArchive& archive, const TJFLChangeNote& note,
                             const std::vector<TJFLCopiedRange>& copied, const TJFLSinks& sinks) {
    // Prepare reads the old version through the open archive, so it must precede Close. If Close
    // throws, leaving this scope destroys the THistoryWrite, which abandons the step.
    TJFLChangeRecording recording(sinks);
    recording.Prepare(archive, note, copied);
    archive.Close();  // a failure here leaves the file as it was, and the recording abandoned
    recording.Placed(archive.Placed());
}

// Lists the stretches the new archive shares with the old one, as old offset, new offset and
// length. The archive's table must already be the new one, while oldOffsets follows the old
// table's order, which From indexes.
std::vector<TJFLCopiedRange> JFLEditCopies(const TJFLEdit& edit,
                                           const std::vector<std::int32_t>& oldOffsets) {
    std::vector<TJFLCopiedRange> copies;
    const TJFLFileEntries& table = edit.Archive->Entries();
    std::size_t at = 0;
    for (const TJFLEditedEntry& e : edit.Entries) {
        if (e.Removed) continue;
        // Counted before the skips below, since an added or replaced member still takes a row.
        // With the second of three entries removed, the third is row 1.
        const std::size_t now = at++;
        if (e.From < 0 || !e.File.empty() || now >= table.size()) continue;
        const TJFLFileEntry& entry = table[now];
        if (entry.Size < 0) continue;  // stores nothing
        // Widened before the 1 is added, so the largest 32-bit size does not overflow; a Size of
        // 10 gives a range of 11 bytes.
        copies.push_back({oldOffsets[static_cast<std::size_t>(e.From)], entry.Offset,
                          static_cast<std::int64_t>(entry.Size) + 1});
    }
    return copies;
}

}  // namespace JFLFile
