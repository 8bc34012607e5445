/*
 * Proves an archive sound or damaged by reading its table and decoding its members, and gathers
 * what it notices as findings. The gap check runs first, then the entries one by one in table
 * order, and last a pass over the stored ranges, which the entry checks fill. Step does this in
 * slices, so a caller can pause between calls; DeepCheckJFL runs it through in one go. The
 * stream's position is shared working state: the decoder moves it, and where it stops is itself
 * evidence.
 */
#include "jfl/DeepCheck.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "LogLine.h"
#include "jfl/EntryReading.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// A finding about entry i: its label, then what.
TJFLFinding About(bool damage, std::int32_t i, const std::string& name, std::string what) {
    // The braces evaluate left to right, so the text is built from what before what is moved away.
    return {damage, i, Concat(EntryLabel(i, name), ": ", what), std::move(what)};
}

}  // namespace

// A length of -1 means none was established; it stays so for entries whose fields rule out
// decoding.
TJFLDeepCheck::TJFLDeepCheck(const TJFLArchive& archive)
    : lengths_(static_cast<std::size_t>(std::max(archive.Count(), 0)), -1) {
    ranges_.reserve(lengths_.size());
    firstByHash_.reserve(lengths_.size());
}

// The gap between the table and the first member's data: five zero bytes.
void TJFLDeepCheck::CheckGap(TJFLArchive& jfl) {
    TFileStream& archive = jfl.ReadingStream();
    const std::int64_t length = archive.Size();
    const std::int64_t tableEnd = DataStart(jfl.Count()) - kGapSize;
    // With no entry at or past the table's end, the end of the file stands in for the first data,
    // so an empty archive must still carry its gap.
    std::int64_t firstData = length;
    for (const TJFLFileEntry& e : jfl.Entries())
        if (e.Offset >= tableEnd) firstData = std::min<std::int64_t>(firstData, e.Offset);
    // This test also keeps the read below within the file: once it passes, five bytes do lie
    // before firstData, which is never beyond the length.
    if (firstData - tableEnd != kGapSize) {
        findings_.push_back(
            {true, -1,
             Concat(firstData - tableEnd, " bytes lie between the table and the first member, not ",
                    kGapSize, " zero bytes"),
             ""});
        return;
    }
    std::uint8_t gap[kGapSize] = {};
    archive.Seek(tableEnd);
    archive.Read(gap, kGapSize);
    if (std::any_of(gap, gap + kGapSize, [](std::uint8_t b) { return b != 0; }))
        findings_.push_back(
            {true, -1, "the 5 bytes between the table and the first member are not zeros", ""});
}

// One entry on its own: its name, its fields, and its chunk stream decoded. Entries whose data
// could be decoded leave their stored range for the overlaps.
void TJFLDeepCheck::CheckEntry(TJFLArchive& jfl, std::int32_t i) {
    TFileStream& archive = jfl.ReadingStream();
    const std::int64_t length = archive.Size();
    const std::int64_t tableEnd = DataStart(jfl.Count()) - kGapSize;
    const TJFLFileEntry& e = jfl.Entries()[static_cast<std::size_t>(i)];
    const std::string name = jfl.EntryName(i);
    // Returns nothing, so "return damage(...)" records a finding and leaves in one statement.
    auto damage = [&](const std::string& what) { findings_.push_back(About(true, i, name, what)); };

    if (!std::memchr(e.Name.data(), 0, e.Name.size()))
        findings_.push_back(About(false, i, name, "the name fills all 200 bytes, with no NUL"));
    const std::string unsafe = UnsafeNameReason(name);
    if (!unsafe.empty()) damage("unsafe name (" + unsafe + ")");
    // Must come before the early returns below, so that an entry with bad fields still counts as
    // the first of its name.
    if (const std::int32_t first = FirstOfName(jfl, name, i); first != i)
        damage(Concat("the same name as entry ", first));

    const std::int64_t last = static_cast<std::int64_t>(e.Offset) + e.Size;  // without wrapping
    if (e.Offset < 0) return damage(Concat("negative Offset ", e.Offset));
    if (e.Offset > length)
        return damage(Concat("its data starts at ", e.Offset, ", past the end of the file (",
                             length, " bytes)"));
    if (e.Size < -1) return damage(Concat("negative Size ", e.Size));
    // An Offset of 2147483000 with a Size of 1000 gives 2147484000 here, more than the 2147483647
    // a signed 32-bit position can hold.
    if (last != EndMark(e))
        return damage(Concat("Offset + Size (", e.Offset, " + ", e.Size, ") overflows 32 bits"));
    lengths_[static_cast<std::size_t>(i)] = 0;
    if (e.Size == -1) return;  // an empty member stores nothing
    if (e.Offset < tableEnd) damage(Concat("its data starts at ", e.Offset, ", inside the table"));
    // Size is one less than the stored bytes, so last is the final byte itself: Offset 100 and
    // Size 9 cover 100..109 and need a file of at least 110 bytes. Decoding goes on regardless, to
    // learn how much is there.
    if (last >= length)
        damage(Concat("its stored range ", e.Offset, "..", last, " runs past the end of the file (",
                      length, " bytes)"));
    const TDecodeResult decoded =
        DecodeJFLEntry(archive, e, [](const std::uint8_t*, std::size_t) {});
    lengths_[static_cast<std::size_t>(i)] = decoded.Written;
    if (decoded.EndedEarly)
        damage(Concat("its chunk stream runs past the end of the file at position ",
                      archive.Position()));
    else if (archive.Position() != last + 1)
        damage(Concat("its chunk stream ends at position ", archive.Position(), ", not at ",
                      last + 1, " where its Size puts the end"));
    ranges_.push_back({e.Offset, last, i});
}

std::int32_t TJFLDeepCheck::FirstOfName(const TJFLArchive& jfl, const std::string& name,
                                        std::int32_t i) {
    // The map holds one entry number per hash, not the names; the name is read back from the
    // archive to compare. This finds the first bearer only because entries are checked in rising
    // order.
    const auto [it, fresh] = firstByHash_.emplace(std::hash<std::string>{}(name), i);
    if (fresh || jfl.EntryName(it->second) == name) return it->second;
    return firstByName_.emplace(name, i).first->second;  // another name of the same hash
}

// Stored ranges: identical ones share data; any other overlap is damage.
void TJFLDeepCheck::CheckOverlaps(const TJFLArchive& jfl) {
    // Sorting by start lets one pass find overlaps, and the entry number as last key puts the
    // lowest entry first among identical ranges.
    std::sort(ranges_.begin(), ranges_.end(), [](const TRange& a, const TRange& b) {
        return a.First != b.First ? a.First < b.First
               : a.Last != b.Last ? a.Last < b.Last
                                  : a.Entry < b.Entry;
    });
    const TRange* widest = nullptr;  // the range reaching furthest so far
    const TRange* previous = nullptr;
    for (const TRange& r : ranges_) {
        const std::string name = jfl.EntryName(r.Entry);
        // Tested before the overlap, since identical ranges overlap too and would otherwise count
        // as damage.
        if (previous && previous->First == r.First && previous->Last == r.Last)
            findings_.push_back(About(false, r.Entry, name,
                                      Concat("shares its data with entry ", previous->Entry)));
        else if (widest && r.First <= widest->Last)
            findings_.push_back(About(true, r.Entry, name,
                                      Concat("its stored range ", r.First, "..", r.Last,
                                             " overlaps that of entry ", widest->Entry)));
        // With 10..50, 20..30 and 40..60, widest stays at 10..50 past the second, so the third is
        // still caught although it misses its neighbour.
        if (!widest || r.Last > widest->Last) widest = &r;
        // Stays on the first of a run of identical ranges, so all the later ones name that same
        // entry.
        if (!previous || previous->First != r.First || previous->Last != r.Last) previous = &r;
    }
}

bool TJFLDeepCheck::Step(TJFLArchive& archive, std::int32_t count) {
    if (done_) return false;
    if (!started_) {
        CheckGap(archive);
        started_ = true;
    }
    // next_ outlives the call, so the following Step resumes at the first unchecked entry.
    for (; count > 0 && next_ < archive.Count(); --count) CheckEntry(archive, next_++);
    if (next_ < archive.Count()) return true;
    CheckOverlaps(archive);
    done_ = true;
    return false;
}

std::vector<TJFLFinding> DeepCheckJFL(TJFLArchive& archive) {
    TJFLDeepCheck check(archive);
    while (check.Step(archive, archive.Count() + 1)) {
    }
    return check.Findings();
}

}  // namespace JFLFile
