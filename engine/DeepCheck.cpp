#include "DeepCheck.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "EntryReading.h"
#include "LogLine.h"
#include "Paths.h"

namespace JFLFile {

namespace {

struct TRange {
    std::int64_t First, Last;  // inclusive
    std::int32_t Entry;
};

using TFindings = std::vector<TJFLFinding>;

// The gap between the table and the first member's data: five zero bytes.
void CheckGap(TJFLArchive& jfl, TFindings& findings) {
    TFileStream& archive = jfl.ReadingStream();
    const std::int64_t length = archive.Size();
    const std::int64_t tableEnd = DataStart(jfl.Count()) - kGapSize;
    std::int64_t firstData = length;
    for (const TJFLFileEntry& e : jfl.Entries())
        if (e.Offset >= tableEnd) firstData = std::min<std::int64_t>(firstData, e.Offset);
    if (firstData - tableEnd != kGapSize) {
        findings.push_back(
            {true, -1,
             Concat(firstData - tableEnd, " bytes lie between the table and the first member, not ",
                    kGapSize, " zero bytes")});
        return;
    }
    std::uint8_t gap[kGapSize] = {};
    archive.Seek(tableEnd);
    archive.Read(gap, kGapSize);
    if (std::any_of(gap, gap + kGapSize, [](std::uint8_t b) { return b != 0; }))
        findings.push_back(
            {true, -1, "the 5 bytes between the table and the first member are not zeros"});
}

// Each entry on its own: its name, its fields, and its chunk stream decoded. Returns the
// stored ranges of the entries whose data could be decoded.
std::vector<TRange> CheckEntries(TJFLArchive& jfl, TFindings& findings) {
    TFileStream& archive = jfl.ReadingStream();
    const std::int64_t length = archive.Size();
    const std::int64_t tableEnd = DataStart(jfl.Count()) - kGapSize;
    std::unordered_map<std::string, std::int32_t> firstByName;
    std::vector<TRange> ranges;
    for (std::int32_t i = 0; i < jfl.Count(); ++i) {
        const TJFLFileEntry& e = jfl.Entries()[static_cast<std::size_t>(i)];
        const std::string name = jfl.EntryName(i);
        const std::string label = EntryLabel(i, name);
        auto damage = [&](const std::string& what) {
            findings.push_back({true, i, label + ": " + what});
        };

        if (!std::memchr(e.Name.data(), 0, e.Name.size()))
            findings.push_back({false, i, label + ": the name fills all 200 bytes, with no NUL"});
        const std::string unsafe = UnsafeNameReason(name);
        if (!unsafe.empty()) damage("unsafe name (" + unsafe + ")");
        const auto [it, fresh] = firstByName.emplace(name, i);
        if (!fresh) damage(Concat("the same name as entry ", it->second));

        const std::int64_t last = static_cast<std::int64_t>(e.Offset) + e.Size;  // without wrapping
        if (e.Offset < 0) {
            damage(Concat("negative Offset ", e.Offset));
            continue;
        }
        if (e.Offset > length) {
            damage(Concat("its data starts at ", e.Offset, ", past the end of the file (", length,
                          " bytes)"));
            continue;
        }
        if (e.Size < -1) {
            damage(Concat("negative Size ", e.Size));
            continue;
        }
        if (last != EndMark(e)) {
            damage(Concat("Offset + Size (", e.Offset, " + ", e.Size, ") overflows 32 bits"));
            continue;
        }
        if (e.Size == -1) continue;  // an empty member stores nothing
        if (e.Offset < tableEnd)
            damage(Concat("its data starts at ", e.Offset, ", inside the table"));
        if (last >= length)
            damage(Concat("its stored range ", e.Offset, "..", last,
                          " runs past the end of the file (", length, " bytes)"));
        const TDecodeResult decoded =
            DecodeJFLEntry(archive, e, [](const std::uint8_t*, std::size_t) {});
        if (decoded.EndedEarly)
            damage(Concat("its chunk stream runs past the end of the file at position ",
                          archive.Position()));
        else if (archive.Position() != last + 1)
            damage(Concat("its chunk stream ends at position ", archive.Position(), ", not at ",
                          last + 1, " where its Size puts the end"));
        ranges.push_back({e.Offset, last, i});
    }
    return ranges;
}

// Stored ranges: identical ones share data; any other overlap is damage.
void CheckOverlaps(const TJFLArchive& jfl, TFindings& findings, std::vector<TRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const TRange& a, const TRange& b) {
        return a.First != b.First ? a.First < b.First
               : a.Last != b.Last ? a.Last < b.Last
                                  : a.Entry < b.Entry;
    });
    const TRange* widest = nullptr;  // the range reaching furthest so far
    const TRange* previous = nullptr;
    for (const TRange& r : ranges) {
        const std::string label = EntryLabel(r.Entry, jfl.EntryName(r.Entry));
        if (previous && previous->First == r.First && previous->Last == r.Last)
            findings.push_back(
                {false, r.Entry, Concat(label, ": shares its data with entry ", previous->Entry)});
        else if (widest && r.First <= widest->Last)
            findings.push_back({true, r.Entry,
                                Concat(label, ": its stored range ", r.First, "..", r.Last,
                                       " overlaps that of entry ", widest->Entry)});
        if (!widest || r.Last > widest->Last) widest = &r;
        if (!previous || previous->First != r.First || previous->Last != r.Last) previous = &r;
    }
}

}  // namespace

std::vector<TJFLFinding> DeepCheckJFL(TJFLArchive& archive) {
    TFindings findings;
    CheckGap(archive, findings);
    CheckOverlaps(archive, findings, CheckEntries(archive, findings));
    return findings;
}

}  // namespace JFLFile
