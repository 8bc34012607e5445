#include "jfl/ArchiveEditing.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "DirectoryPacking.h"
#include "LogLine.h"
#include "MemberReadAhead.h"
#include "Platform.h"
#include "RangeCopy.h"
#include "jfl/EntryReading.h"
#include "jfl/Paths.h"
#include "jfl/Verify.h"

namespace JFLFile {

namespace {

std::string NameOf(const TJFLEdit& edit, const TJFLEditedEntry& e) {
    return e.Name ? *e.Name : edit.Archive->EntryName(e.From);
}

// The entry of the edit bearing `name` (removed ones left out), or none.
std::optional<std::size_t> FindNamed(TJFLEdit& edit, const std::string& name) {
    if (!edit.FirstByNameValid) {
        edit.FirstByName.clear();
        for (std::size_t i = 0; i < edit.Entries.size(); ++i)
            if (!edit.Entries[i].Removed)
                edit.FirstByName.emplace(NameOf(edit, edit.Entries[i]), i);
        edit.FirstByNameValid = true;
    }
    const auto it = edit.FirstByName.find(name);
    if (it == edit.FirstByName.end()) return std::nullopt;
    return it->second;
}

TJFLEditedEntry& EntryFrom(TJFLEdit& edit, std::int32_t index) {
    // Entries taken from the old table stand first, in its order, and are never moved.
    return edit.Entries[static_cast<std::size_t>(index)];
}

// Raises the error that opening the file at `path` for reading meets, which names the file
// and carries the system's cause; EFOpenError if it opens after all.
[[noreturn]] void RaiseUnreadable(const std::string& path) {
    { const TFileStream probe(path, TFileMode::OpenRead); }
    throw EFOpenError(path);
}

// Whether the file at `path` is gone. One that cannot be looked at (a folder of its path that
// this user may not enter) is not known to be gone: that raises the error of opening it.
bool Gone(const std::string& path) {
    if (platform::FileSize(path) >= 0) return false;
    try {
        const TFileStream probe(path, TFileMode::OpenRead);
    } catch (const EFOpenError& error) {
        if (platform::IsNotFound(error.ErrorCode)) return true;
        throw;
    }
    return false;
}

std::string TakenText(const std::string& archivePath, const std::string& name, std::int32_t entry) {
    return Concat(Quoted(archivePath), " already holds a member named ", Quoted(name), " (entry #",
                  entry, ")");
}

void RefuseName(const TJFLNames& names, const std::string& name) {
    const std::string reason = RefusedJFLNameReason(names, name);
    if (!reason.empty()) throw EJFLError(Concat("Name ", Quoted(name), " refused: ", reason));
    names.Stored(name);  // with a code page: one that cannot hold the name refuses it
}

}  // namespace

TJFLEdit StartJFLEdit(TJFLArchive& archive) {
    TJFLEdit edit;
    edit.Archive = &archive;
    edit.Entries.resize(static_cast<std::size_t>(std::max(archive.Count(), 0)));
    for (std::int32_t i = 0; i < archive.Count(); ++i)
        edit.Entries[static_cast<std::size_t>(i)].From = i;
    return edit;
}

std::int32_t FindJFLEntry(const TJFLArchive& archive, const std::string& address) {
    const std::string& path = archive.Path();
    const std::int32_t count = archive.Count();
    if (address.size() >= 2 && address[0] == '#' && address[1] == '#') {
        const std::int32_t found = archive.IndexByName(address.substr(1));
        if (found < 0)
            throw EJFLError(
                Concat(Quoted(address.substr(1)), " is not a member of ", Quoted(path)));
        return found;
    }
    if (!address.empty() && address[0] == '#') {
        const std::string digits = address.substr(1);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw EJFLError(Concat(Quoted(address),
                                   " is neither an entry number (#N) nor a name: write a name "
                                   "that begins with \"#\" with its \"#\" doubled (\"#",
                                   address, "\")"));
        const std::size_t lead = digits.find_first_not_of('0');
        const std::string significant = lead == std::string::npos ? "0" : digits.substr(lead);
        const std::int64_t n = significant.size() > 10 ? std::numeric_limits<std::int64_t>::max()
                                                       : std::stoll(significant);
        if (n >= count)
            throw EJFLError(Concat(Quoted(path), " has no entry ", address,
                                   count > 0 ? Concat(" (its entries are #0 to #", count - 1, ")")
                                             : std::string(" (it has no entries)")));
        return static_cast<std::int32_t>(n);
    }
    const std::int32_t found = archive.IndexByName(address);
    if (found < 0) throw EJFLError(Concat(Quoted(address), " is not a member of ", Quoted(path)));
    return found;
}

std::string RefusedJFLNameReason(const TJFLNames& names, const std::string& name) {
    // With a code page the stored length is the encoded one, which TJFLNames::Stored checks.
    if (names.Encoding().empty() && name.size() > static_cast<std::size_t>(kNameSize))
        return Concat("longer than ", kNameSize, " bytes (", name.size(), ")");
    const std::string unsafe = UnsafeNameReason(name);
    return unsafe.empty() ? "" : "unsafe name (" + unsafe + ")";
}

void PlanJFLAdd(TJFLEdit& edit, const std::string& file, const std::string& name,
                bool replaceExisting) {
    RefuseName(edit.Archive->Names(), name);
    if (const std::optional<std::size_t> at = FindNamed(edit, name)) {
        TJFLEditedEntry& e = edit.Entries[*at];
        if (!e.File.empty()) throw EJFLError(Concat("Name ", Quoted(name), " is given twice"));
        if (!replaceExisting) throw EJFLNameTaken(TakenText(edit.Archive->Path(), name, e.From));
        PlanJFLReplace(edit, e.From, file);
        return;
    }
    edit.Entries.push_back({-1, file, name});
    edit.FirstByName.emplace(name, edit.Entries.size() - 1);
    edit.Changes.push_back({TJFLEditChange::kAdded, name, ""});
}

void PlanJFLReplace(TJFLEdit& edit, std::int32_t index, const std::string& file) {
    TJFLEditedEntry& e = EntryFrom(edit, index);
    if (!e.File.empty()) throw EJFLError(Concat("Entry #", index, " is given twice"));
    e.File = file;
    edit.Changes.push_back({TJFLEditChange::kReplaced, NameOf(edit, e), ""});
}

void PlanJFLRemove(TJFLEdit& edit, std::int32_t index) {
    TJFLEditedEntry& e = EntryFrom(edit, index);
    if (e.Removed) return;
    e.Removed = true;
    edit.FirstByNameValid = false;
    edit.Changes.push_back({TJFLEditChange::kRemoved, NameOf(edit, e), ""});
}

void PlanJFLRename(TJFLEdit& edit, std::int32_t index, const std::string& newName) {
    TJFLEditedEntry& e = EntryFrom(edit, index);
    const std::string oldName = NameOf(edit, e);
    if (newName == oldName) return;
    RefuseName(edit.Archive->Names(), newName);
    if (const std::optional<std::size_t> at = FindNamed(edit, newName))
        throw EJFLNameTaken(TakenText(edit.Archive->Path(), newName, edit.Entries[*at].From));
    e.Name = newName;
    edit.FirstByNameValid = false;
    edit.Changes.push_back({TJFLEditChange::kRenamed, oldName, newName});
}

std::string RefusedJFLRename(const TJFLFileEntries& table, const std::string& archivePath,
                             const TJFLNames& names, std::int32_t index,
                             const std::string& newName) {
    try {
        if (names.EntryName(table.at(static_cast<std::size_t>(index))) == newName) return "";
        RefuseName(names, newName);
        // A code page's names convert both ways exactly: the same text is the same bytes.
        const std::string stored = ConvertJFLFileNameToString(names.Stored(newName));
        for (std::size_t i = 0; i < table.size(); ++i)
            if (ConvertJFLFileNameToString(table[i].Name) == stored)
                return TakenText(archivePath, newName, static_cast<std::int32_t>(i));
        return "";
    } catch (const EJFLError& e) {
        return e.what();
    }
}

void PlanJFLUpdate(TJFLEdit& edit, const std::string& dir, bool removeMissing) {
    using K = TJFLVerifyFinding;
    // A folder that cannot be listed would pass for an empty one: every member's file gone.
    if (DirectoryExists(dir) && !CanListDirectory(dir))
        throw EJFLError(Concat(Quoted(dir), " cannot be listed"));
    const TJFLVerifyResult compared = VerifyJFLAgainstDirectory(*edit.Archive, dir);
    std::vector<std::string> added;
    for (const K& f : compared.Findings) {
        const std::string path = JoinPath(dir, f.Name);
        switch (f.Kind) {
            case K::kDiffers:
            case K::kEndsEarly:  // the file is what the member is to hold now
                PlanJFLReplace(edit, f.Entry, path);
                break;
            case K::kMissing:
                // Only what is not there at all: a name with folders is not in the listing.
                if (removeMissing && Gone(path)) PlanJFLRemove(edit, f.Entry);
                break;
            case K::kUnreadable:
                RaiseUnreadable(path);
            case K::kNotComparable:
                break;
            case K::kExtra:
                added.push_back(f.Name);
                break;
        }
    }
    // The archive's new version, where it has a name in the folder, is no file of it.
    const std::string& newVersion = edit.Archive->Stream().NewVersionPath();
    for (const std::string& name : added) {
        const std::string path = JoinPath(dir, name);
        if (!newVersion.empty() && platform::SameFile(path, newVersion)) continue;
        PlanJFLAdd(edit, path, name, false);
    }
}

// ---- Writing ----

namespace {

// One piece of the new version's data, in the order they are written.
struct TPiece {
    enum TKind { kEmpty, kCopy, kEncode } Kind;
    std::int64_t Key;  // where it stood in the old file's data
    std::size_t At;    // its entry in the new table (for a copy, the first of those sharing it)
    std::size_t SharedFirst = 0, SharedEnd = 0;  // kCopy: its entries in the ranges' list
};

struct TRange {
    std::int64_t First, Last;  // inclusive, in the old file
    std::int32_t Old;          // the old entry
    std::size_t At;            // its entry in the new table
};

[[noreturn]] void RaiseNotCopyable(const TJFLArchive& archive, std::int32_t old,
                                   const std::string& what) {
    throw EJFLDamagedError(Concat("Damaged archive ", Quoted(archive.Path()), " not edited: ",
                                  EntryLabel(old, archive.EntryName(old)), ": ", what));
}

// A kept range is copied alone: what follows it in the new file is what followed it in the old
// only when the next kept range started right after it. A member's chunk stream can run on past
// the end its Size gives (damage that the deep check reports), into the range of an entry the
// edit removes or replaces, or into bytes that no kept entry covers; copied alone, such a
// member would come out other than it was. So a kept member whose range overlaps one that the
// edit drops (other than exactly), or whose next bytes the edit does not keep, is decoded once
// here, and raises the damage error unless its chunk stream ends where its Size puts the end.
// Only members at such a cut are decoded: most edits decode one or two, or none.
void RequireWholeWhereCut(const TJFLArchive& archive, const std::vector<TRange>& kept,
                          bool writesNewData, TFileStream& old) {
    std::vector<bool> isKept(static_cast<std::size_t>(archive.Count()), false);
    for (const TRange& r : kept) isKept[static_cast<std::size_t>(r.Old)] = true;
    std::vector<TRange> dropped;
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        const TJFLFileEntry& e = archive.Entries()[static_cast<std::size_t>(i)];
        if (isKept[static_cast<std::size_t>(i)] || e.Offset < 0 || e.Size < 0) continue;
        dropped.push_back({e.Offset, static_cast<std::int64_t>(e.Offset) + e.Size, i, 0});
    }
    std::sort(dropped.begin(), dropped.end(), [](const TRange& a, const TRange& b) {
        return a.First != b.First ? a.First < b.First : a.Last < b.Last;
    });
    // reach[k]: of the first k dropped ranges, the one reaching furthest.
    std::vector<std::size_t> reach(dropped.size() + 1, 0);
    for (std::size_t k = 1; k < dropped.size(); ++k)
        reach[k + 1] = dropped[k].Last > dropped[reach[k]].Last ? k : reach[k];
    const auto byFirst = [](const TRange& d, std::int64_t first) { return d.First < first; };
    for (std::size_t i = 0, next = 0; i < kept.size(); i = next) {
        const TRange& r = kept[i];
        for (next = i + 1;
             next < kept.size() && kept[next].First == r.First && kept[next].Last == r.Last;)
            ++next;  // entries sharing r
        // A dropped range starting before r and reaching into it, starting with it and ending
        // elsewhere, or starting inside it.
        const auto from = std::lower_bound(dropped.begin(), dropped.end(), r.First, byFirst);
        const auto to = std::lower_bound(from, dropped.end(), r.First + 1, byFirst);
        const std::size_t before = static_cast<std::size_t>(from - dropped.begin());
        const TRange* overlapping = nullptr;
        if (before > 0 && dropped[reach[before]].Last >= r.First)
            overlapping = &dropped[reach[before]];
        else if (from != to && from->Last != r.Last)
            overlapping = &*from;
        else if (from != to && (to - 1)->Last != r.Last)
            overlapping = &*(to - 1);
        else if (to != dropped.end() && to->First <= r.Last)
            overlapping = &*to;
        // The end of the file stays the end of the file when nothing new is written after it.
        const bool cut = next < kept.size() ? kept[next].First != r.Last + 1
                                            : r.Last + 1 != old.Size() || writesNewData;
        if (!overlapping && !cut) continue;
        const TDecodeResult decoded =
            DecodeJFLEntry(old, archive.Entries()[static_cast<std::size_t>(r.Old)],
                           [](const std::uint8_t*, std::size_t) {});
        // A stream may also end a byte short of that end, which it then never reads.
        if (!decoded.EndedEarly && old.Position() <= r.Last + 1) continue;
        const std::string runsOn = Concat("its chunk stream runs on to position ", old.Position(),
                                          ", past the end its Size gives");
        if (overlapping)
            RaiseNotCopyable(
                archive, r.Old,
                Concat("its stored range ", r.First, "..", r.Last, " overlaps that of entry ",
                       overlapping->Old, ", and ", runsOn));
        RaiseNotCopyable(archive, r.Old, runsOn + ", into bytes that the edit does not keep");
    }
}

// Each kept entry's stored range, checked to be copyable as it stands, sorted with the ones
// that share data side by side.
std::vector<TRange> KeptRanges(const TJFLArchive& archive,
                               const std::vector<TJFLEditedEntry>& table, TFileStream& old) {
    const std::int64_t length = old.Size();
    const std::int64_t tableEnd = DataStart(archive.Count()) - kGapSize;
    std::vector<TRange> ranges;
    for (std::size_t at = 0; at < table.size(); ++at) {
        const TJFLEditedEntry& t = table[at];
        if (t.From < 0 || !t.File.empty()) continue;
        const TJFLFileEntry& e = archive.Entries()[static_cast<std::size_t>(t.From)];
        if (e.Size == -1) continue;  // stores nothing
        const std::int64_t last = static_cast<std::int64_t>(e.Offset) + e.Size;
        if (e.Size < -1) RaiseNotCopyable(archive, t.From, Concat("negative Size ", e.Size));
        if (e.Offset < 0) RaiseNotCopyable(archive, t.From, Concat("negative Offset ", e.Offset));
        if (e.Offset < tableEnd)
            RaiseNotCopyable(archive, t.From,
                             Concat("its data starts at ", e.Offset, ", inside the table"));
        if (last >= length)
            RaiseNotCopyable(archive, t.From,
                             Concat("its stored range ", e.Offset, "..", last,
                                    " runs past the end of the file (", length, " bytes)"));
        ranges.push_back({e.Offset, last, t.From, at});
    }
    std::sort(ranges.begin(), ranges.end(), [](const TRange& a, const TRange& b) {
        return a.First != b.First ? a.First < b.First
               : a.Last != b.Last ? a.Last < b.Last
                                  : a.At < b.At;
    });
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const TRange& before = ranges[i - 1];
        const TRange& r = ranges[i];
        if (r.First == before.First && r.Last == before.Last) continue;  // shared
        if (r.First <= before.Last)
            RaiseNotCopyable(archive, r.Old,
                             Concat("its stored range ", r.First, "..", r.Last,
                                    " overlaps that of entry ", before.Old));
    }
    const bool writesNewData = std::any_of(
        table.begin(), table.end(), [](const TJFLEditedEntry& e) { return !e.File.empty(); });
    RequireWholeWhereCut(archive, ranges, writesNewData, old);
    return ranges;
}

}  // namespace

void ApplyJFLEdit(const TJFLEdit& edit, const TJFLSinks& sinks, std::int64_t SizeLimit) {
    if (!edit.Archive || !edit.Archive->IsOpen() || !edit.Archive->Stream().Original())
        throw EJFLError("No archive is open for editing");
    TJFLArchive& jfl = *edit.Archive;
    if (edit.Changes.empty()) {
        jfl.Discard();  // nothing to write: the file is not touched
        return;
    }
    TFileStream& archive = jfl.Stream();
    TFileStream& old = *archive.Original();
    const std::string& path = jfl.Path();
    auto oldName = [&](std::int32_t i) { return jfl.EntryName(i); };

    // The new table, and with each entry the record it starts from.
    std::vector<TJFLEditedEntry> plan;
    for (const TJFLEditedEntry& e : edit.Entries)
        if (!e.Removed) plan.push_back(e);
    const std::int64_t count = static_cast<std::int64_t>(plan.size());
    TJFLFileEntries table(plan.size());
    for (std::size_t at = 0; at < plan.size(); ++at) {
        if (plan[at].From >= 0) table[at] = jfl.Entries()[static_cast<std::size_t>(plan[at].From)];
        if (plan[at].Name) table[at].Name = jfl.Names().Stored(*plan[at].Name);
    }

    // The pieces of data in the order they are written: at each old position the empty
    // entries (their Offset is where the data after them starts), the kept range, then new
    // data in its place; added members last.
    const std::vector<TRange> ranges = KeptRanges(jfl, plan, old);
    std::vector<TPiece> pieces;
    for (std::size_t i = 0; i < ranges.size();) {
        std::size_t end = i + 1;
        while (end < ranges.size() && ranges[end].First == ranges[i].First &&
               ranges[end].Last == ranges[i].Last)
            ++end;
        pieces.push_back({TPiece::kCopy, ranges[i].First, ranges[i].At, i, end});
        i = end;
    }
    constexpr std::int64_t kAtEnd = std::numeric_limits<std::int64_t>::max();
    for (std::size_t at = 0; at < plan.size(); ++at) {
        const TJFLEditedEntry& e = plan[at];
        if (e.From < 0)
            pieces.push_back({TPiece::kEncode, kAtEnd, at});
        else if (!e.File.empty())
            pieces.push_back({TPiece::kEncode, table[at].Offset, at});
        else if (table[at].Size == -1)
            pieces.push_back({TPiece::kEmpty, table[at].Offset, at});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const TPiece& a, const TPiece& b) {
        return a.Key != b.Key ? a.Key < b.Key : a.Kind != b.Kind ? a.Kind < b.Kind : a.At < b.At;
    });

    // The limit, before anything is written: the kept ranges' lengths are known, and so are
    // the new members' while they are stored plain.
    if (DataStart(count) > SizeLimit)
        RaiseJFLTooLarge(path, SizeLimit, Concat("its table of ", count, " entries"));
    const bool compressing = OptionsOf(sinks).RLECompression();
    std::int64_t at = DataStart(count);
    TStringList files;
    for (const TPiece& p : pieces) {
        if (p.Kind == TPiece::kCopy) {
            at += ranges[p.SharedFirst].Last - ranges[p.SharedFirst].First + 1;
            if (at > SizeLimit)
                RaiseJFLTooLarge(
                    path, SizeLimit,
                    EntryLabel(ranges[p.SharedFirst].Old, oldName(ranges[p.SharedFirst].Old)));
        } else if (p.Kind == TPiece::kEncode) {
            const std::string& file = plan[p.At].File;
            files.push_back(file);
            const std::int64_t size = platform::FileSize(file);
            if (compressing || size <= 0) continue;
            at += PlainStoredLength(size);
            if (at > SizeLimit) RaiseJFLTooLarge(path, SizeLimit, Quoted(file));
        }
    }

    const std::int32_t N = static_cast<std::int32_t>(count);
    archive.Seek(0);
    archive.Write(&N, sizeof N);
    auto writeTable = [&] {
        if (!table.empty()) archive.Write(table.data(), table.size() * sizeof(TJFLFileEntry));
    };
    writeTable();  // its room, for now
    static constexpr std::uint8_t kGap[kGapSize] = {};
    archive.Write(kGap, kGapSize);
    Log(sinks, "Position:", archive.Position(), ",Filenames count:", N);
    if (sinks.Overall) {
        sinks.Overall->SetMin(0);
        sinks.Overall->SetMax(static_cast<std::int32_t>(pieces.size()) - 1);
    }

    std::unique_ptr<TMemberReadAhead> members;
    if (!files.empty()) members = std::make_unique<TMemberReadAhead>(files);
    TRangeCopy kept(archive, old);  // back-to-back kept ranges go as one copy
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const TPiece& p = pieces[i];
        if (sinks.Overall) sinks.Overall->SetPosition(static_cast<std::int32_t>(i));
        const std::int64_t position = kept.End();
        if (p.Kind == TPiece::kEmpty) {
            table[p.At].Offset = static_cast<std::int32_t>(position);
        } else if (p.Kind == TPiece::kCopy) {
            const TRange& r = ranges[p.SharedFirst];
            const std::int64_t length = r.Last - r.First + 1;
            if (position + length > SizeLimit)  // after compressed members
                RaiseJFLTooLarge(path, SizeLimit, EntryLabel(r.Old, oldName(r.Old)));
            const std::int64_t at = kept.Add(r.First, length);
            for (std::size_t k = p.SharedFirst; k < p.SharedEnd; ++k)
                table[ranges[k].At].Offset = static_cast<std::int32_t>(at);
            Log(sinks, "Kept:", jfl.Names().EntryName(table[p.At]), ",Offset:", at,
                ",Size:", table[p.At].Size);
        } else {
            kept.Flush();
            PackJFLMember(jfl, *members, plan[p.At].File, table[p.At], sinks, SizeLimit);
        }
    }
    kept.Flush();

    archive.Seek(kCountSize);
    writeTable();
    jfl.Entries() = std::move(table);
    jfl.SetCount(N);
}

}  // namespace JFLFile
