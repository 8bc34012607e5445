// Undo, redo and the reading of a history (History.h).
#include <memory>
#include <optional>

#include "HistoryRecording.h"
#include "HistoryStore.h"
#include "LogLine.h"
#include "VersionRecipe.h"
#include "jfl/History.h"

namespace JFLFile {

namespace {

TJFLHistoryVersion VersionOf(const THistoryRecord& r, const THistoryFolder& folder) {
    TJFLHistoryVersion v;
    v.When = r.When;
    v.Command = r.Command;
    v.Names = r.Names;
    v.ChangeCount = static_cast<std::int64_t>(r.ChangeCount);
    v.Undone = r.Undone;
    if (r.WhatFile.empty()) return v;
    try {
        v.Changes = ReadHistoryWhat(folder.FilePath(r.WhatFile), r.What);
    } catch (const EJFLError&) {
        v.Described = false;  // what it changed is lost; what it keeps may still be whole
    }
    return v;
}

std::optional<platform::TVersionStamp> StampNow(const std::string& path) {
    platform::TVersionStamp now;
    if (!platform::VersionStampAt(path, now)) return std::nullopt;
    return now;
}

// Writes into `out` the version that `data` makes from `current` (`from` bytes now, `to` bytes
// then); returns the recipe used (a version kept whole: one with no copies). Raises
// EJFLHistoryDamaged when what is kept is not exactly what was kept.
TJFLRecipe BuildFromKept(TFileStream& out, TFileStream& current, const THistoryData& data,
                         const std::string& path, std::int64_t from, std::int64_t to) {
    const std::string what = Quoted(path);
    TFileStream kept(path, TFileMode::OpenRead);
    if (kept.Size() != data.Size)
        throw EJFLHistoryDamaged(
            Concat(what, ": it holds ", kept.Size(), " bytes, not ", data.Size));
    TJFLRecipe recipe;
    recipe.Size = to;
    recipe.SourceSize = from;
    recipe.Pieces.push_back({to, -1});
    switch (data.Kind) {
        case THistoryKeep::kRecipe: {
            TJFLChecksum sum;
            recipe = ReadRecipeHead(kept, sum, what);
            if (recipe.Size != to || recipe.SourceSize != from)
                throw EJFLHistoryDamaged(what + ": it is the recipe of other versions");
            BuildVersion(out, current, kept, recipe, sum);
            if (sum.Value() != data.Checksum)
                throw EJFLHistoryDamaged(what + ": its checksum does not match");
            break;
        }
        case THistoryKeep::kLinked: {
            // The file is the version itself, as the archive let it go: untouched since, its
            // stamp says, as no program can put a change time back.
            platform::TVersionStamp now;
            if (data.Size != to || data.Stamp.File.Size < 0 || !kept.VersionStamp(now) ||
                !(now == data.Stamp))
                throw EJFLHistoryDamaged(what + ": it was changed after it was kept");
            CopyVersionRange(out, kept, 0, to);
            break;
        }
        case THistoryKeep::kCopied: {
            if (data.Size != to) throw EJFLHistoryDamaged(what + ": it is another version's");
            TJFLChecksum sum;
            CopyVersionRange(out, kept, 0, to, &sum);
            if (sum.Value() != data.Checksum)
                throw EJFLHistoryDamaged(what + ": its checksum does not match");
            break;
        }
    }
    return recipe;
}

TJFLHistoryVersion Step(const std::string& path, const TJFLSinks& sinks, bool undo) {
    const std::string verb = undo ? "undone" : "redone";
    const auto refused = [&](const std::string& why) {
        return EJFLNotUndone(Concat(Quoted(path), " not ", verb, ": ", why), path);
    };
    const auto nothing = [&] {
        return EJFLNotUndone(Concat("Nothing to ", undo ? "undo" : "redo", " in ", Quoted(path)),
                             path);
    };

    TFileStream out(path, TFileMode::Replace);  // the archive held; discarded unless closed
    TFileStream* current = out.Original();
    if (!current) throw EFOpenError(path);
    const std::string root = HistoryRoot();
    const std::string canonical = platform::CanonicalPath(path);
    if (root.empty() || canonical.empty()) throw nothing();
    std::unique_ptr<THistoryFolder> folder;
    try {
        folder = THistoryFolder::Open(root, canonical, false);
    } catch (const EJFLInterrupted&) {
        throw;
    } catch (const EJFLError& e) {
        throw refused("its history cannot be read: " + ExplainedError(e));
    }
    if (!folder) throw nothing();
    const auto damaged = [&](const std::string& why) {
        return refused(Concat("its history (", folder->Path(), ") is damaged: ", why));
    };
    if (!folder->State()) {
        if (!folder->Damage().empty()) throw damaged(folder->Damage());
        throw nothing();
    }
    THistoryState state = *folder->State();
    platform::TVersionStamp now;
    if (!current->VersionStamp(now)) throw EReadError(path);
    SettleLeftStep(*folder, state, now);
    // Settling may have let go of a link to the archive, which moves its change time.
    if (!current->VersionStamp(now)) throw EReadError(path);

    if (undo ? state.Done == 0 : state.Done >= state.Records.size()) throw nothing();
    const THistoryRecord rec =
        state.Records[static_cast<std::size_t>(undo ? state.Done - 1 : state.Done)];
    const std::int64_t from = undo ? rec.SizeAfter : rec.SizeBefore;
    const std::int64_t to = undo ? rec.SizeBefore : rec.SizeAfter;
    if (!state.HasHead || !(state.Head == now) || now.File.Size != from)
        throw refused("another program changed it since Kelvorn last wrote it");

    const std::string keptPath = folder->FilePath(rec.Data.File);
    TJFLRecipe recipe;
    try {
        recipe = BuildFromKept(out, *current, rec.Data, keptPath, from, to);
    } catch (const EJFLHistoryDamaged& e) {
        throw damaged(e.what());
    } catch (const EStreamError& e) {
        if (e.Path != keptPath) throw;  // writing the archive failed
        throw damaged(ExplainedError(e));
    }
    if (out.Size() != to) throw damaged("what it keeps does not make the version it kept");
    const TJFLHistoryVersion version = VersionOf(rec, *folder);

    // The version now in place is kept for the step back, as a change keeps the one it replaces.
    THistoryWrite write(std::move(folder), std::move(state));
    THistoryPending pending;
    pending.Step = undo ? THistoryStep::kUndo : THistoryStep::kRedo;
    pending.Record.Id = rec.Id;
    pending.Record.Data = write.Keep(rec.Id, InverseRecipe(recipe.Copies(), from, to), *current);
    // What the step keeps may be more than what it lets go: the oldest records make room.
    const std::int64_t budget = HistoryBudget();
    if (budget > 0) {
        const std::int64_t more = pending.Record.Data.Kind == THistoryKeep::kLinked
                                      ? pending.Record.Data.Size
                                      : 0;  // a file written is counted where it lies
        TrimHistoryStore(root, budget, more, &write.Folder(), &write.State(), rec.Id);
    }
    platform::TFileStamp fresh;
    if (!out.Stamp(fresh)) throw EReadError(path);
    pending.Before = now;
    pending.NewDevice = fresh.Device;
    pending.NewFile = fresh.File;
    pending.NewSize = to;
    write.Begin(std::move(pending), *current);
    out.Close();
    platform::TVersionStamp placed;
    if (!out.Placed(placed)) placed = platform::TVersionStamp{};
    try {
        write.Placed(placed);
    } catch (const std::exception& e) {
        Warn(sinks, Concat("The history of ", Quoted(path), " (", write.Folder().Path(),
                           ") could not note that the change was ", verb, ": ", ExplainedError(e),
                           "; it does so when it is next used"));
    }
    Log(sinks, Concat(undo ? "Undone: " : "Redone: ", JFLVersionCaption(version)));
    return version;
}

}  // namespace

const TJFLHistoryVersion* TJFLHistory::NextUndo() const {
    for (const TJFLHistoryVersion& v : Versions)
        if (!v.Undone) return &v;
    return nullptr;
}

const TJFLHistoryVersion* TJFLHistory::NextRedo() const {
    const TJFLHistoryVersion* next = nullptr;
    for (const TJFLHistoryVersion& v : Versions) {
        if (!v.Undone) break;
        next = &v;
    }
    return next;
}

std::string JFLVersionCaption(const TJFLHistoryVersion& version) {
    if (version.ChangeCount <= 0) return version.Command;
    return Concat(version.Command, " of ", Plural(version.ChangeCount, "member", "members"));
}

TJFLHistory ReadJFLHistory(const std::string& archive) {
    TJFLHistory history;
    history.Archive = platform::CanonicalPath(archive);
    if (history.Archive.empty()) throw EFOpenError(archive);
    const std::string root = HistoryRoot();
    if (root.empty()) return history;
    const std::unique_ptr<THistoryFolder> folder =
        THistoryFolder::Open(root, history.Archive, false);
    if (!folder) return history;
    history.Folder = folder->Path();
    if (!folder->State()) {
        if (folder->Damage().empty()) return history;
        throw EJFLHistoryDamaged(Concat("The history of ", Quoted(archive), " (", folder->Path(),
                                        ") is damaged: ", folder->Damage()));
    }
    THistoryState state = *folder->State();
    const std::optional<platform::TVersionStamp> now = StampNow(history.Archive);
    // A step its process left pending is read as what the archive shows it became; only a
    // writer settles it for good.
    SettlePending(state, PendingOutcome(state.Pending, now), now, *folder, false);
    history.Current = state.HasHead && now && state.Head == *now;
    for (auto r = state.Records.rbegin(); r != state.Records.rend(); ++r)
        history.Versions.push_back(VersionOf(*r, *folder));
    return history;
}

TJFLHistoryVersion UndoJFLArchive(const std::string& archive, const TJFLSinks& sinks) {
    return Step(archive, sinks, true);
}

TJFLHistoryVersion RedoJFLArchive(const std::string& archive, const TJFLSinks& sinks) {
    return Step(archive, sinks, false);
}

}  // namespace JFLFile
