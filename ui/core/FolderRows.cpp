/*
 * Keeps the entries of a folder's archives as rows of one table and works out which rows are shown
 * and in what order. An archive's rows lie together, so an archive and an entry number lead to a
 * row by adding to the archive's first row. Changes to the rows discard the cached orders they
 * affect; Arrange then tests the rows against the filters, takes them in the sort column's order
 * and fills shown_ and position_. The check's results do not call Arrange, so the shown rows keep
 * their places until something else does.
 */
#include "FolderRows.h"

#include <algorithm>
#include <numeric>

#include "jfl/MemberPatterns.h"
#include "jfl/NameText.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

namespace {

// Folds ASCII letters and leaves other bytes alone, so the bytes of a longer UTF-8 character pass
// unchanged.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasWildcard(const std::string& pattern) {
    return pattern.find_first_of("*?") != std::string::npos;
}

// Eight bytes of a text from `at` on, letters folded, as a number that orders as the bytes do
// (a text that ends sooner sorts first: names hold no NUL).
std::uint64_t FoldedDigit(const std::string& text, std::size_t at) {
    // The first byte ends up in the highest place: "Ab" gives 0x6162000000000000 and "abc" gives
    // 0x6162630000000000, so "Ab" is the smaller. A text that ends before `at` gives 0.
    std::uint64_t digit = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const auto byte =
            at + k < text.size() ? static_cast<unsigned char>(Fold(text[at + k])) : 0u;
        digit = digit << 8 | byte;
    }
    return digit;
}

// Row numbers ordered by texts: letters without regard to case, then byte for byte, then the
// rows' own order. The first sixteen folded bytes of each text, as two numbers, are sorted by
// their digits (a pass per 16 bits, none where every text has the same digit), which costs a
// few passes over the rows whatever their number; only the texts that tie on those sixteen
// bytes are compared whole.
template <class Text>
void SortByText(std::vector<std::int32_t>& order, Text&& text) {
    // The texts are read once for their digits; the passes then move these small items and leave
    // the strings where they are.
    struct TItem {
        std::uint64_t High, Low;  // folded bytes 0 to 7 and 8 to 15
        std::int32_t Row;
    };
    std::vector<TItem> items(order.size()), spare(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string& t = text(order[i]);
        items[i] = {FoldedDigit(t, 0), FoldedDigit(t, 8), order[i]};
    }
    // Least significant digit first; each pass keeps the order of the one before among equal
    // digits, and the first keeps `order`'s.
    std::vector<std::uint32_t> count(65537);
    // Passes 0 to 3 take Low and passes 4 to 7 take High, each from its lowest 16 bits up; pass 5
    // reads bits 16 to 31 of High. The last pass weighs most, and it holds the first two bytes of
    // the text.
    for (int pass = 0; pass < 8; ++pass) {
        const int shift = pass % 4 * 16;
        const auto digit = [&](const TItem& it) {
            return static_cast<std::size_t>((pass < 4 ? it.Low : it.High) >> shift & 0xFFFF);
        };
        std::fill(count.begin(), count.end(), 0);
        // Counted one place up, so that the sums below turn count[d] into the first place for
        // digit d. Digits 2, 0, 2 give the sums 0, 1, 1, 3: the 0 goes to place 0, and the 2s go
        // to places 1 and 2 in the order they came.
        for (const TItem& it : items) ++count[digit(it) + 1];
        // One digit that holds all the items means the pass would move nothing. With no items the
        // counts of 0 equal the size, and the passes are skipped as well.
        if (std::find(count.begin(), count.end(), items.size()) != count.end()) continue;
        for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
        // Going forward and raising the place after each item keeps equal digits in their order,
        // which the later passes rely on.
        for (const TItem& it : items) spare[count[digit(it)]++] = it;
        items.swap(spare);
    }
    const auto tied = [](const TItem& a, const TItem& b) {
        return a.High == b.High && a.Low == b.Low;
    };
    // Finds each run of items whose first sixteen folded bytes agree; a run of one is already in
    // its place.
    for (std::size_t i = 0; i < items.size();) {
        std::size_t end = i + 1;
        while (end < items.size() && tied(items[end], items[i])) ++end;
        if (end - i > 1)
            std::sort(items.begin() + static_cast<std::ptrdiff_t>(i),
                      items.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const TItem& a, const TItem& b) {
                          // The first sixteen bytes agree when folded, so the comparison starts at
                          // 16. After that the shorter text comes first, then the plain bytes
                          // decide ("AB" before "ab"), then the row number. No two items are left
                          // equal, so std::sort, which is not stable, still has one possible
                          // result.
                          const std::string &ta = text(a.Row), &tb = text(b.Row);
                          for (std::size_t k = 16; k < ta.size() && k < tb.size(); ++k) {
                              const auto ca = static_cast<unsigned char>(Fold(ta[k])),
                                         cb = static_cast<unsigned char>(Fold(tb[k]));
                              if (ca != cb) return ca < cb;
                          }
                          if (ta.size() != tb.size()) return ta.size() < tb.size();
                          return ta != tb ? ta < tb : a.Row < b.Row;
                      });
        i = end;
    }
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = items[i].Row;
}

// Row numbers ordered by a number each, then as `order` had them: by their digits, least
// significant first, a pass per byte and none where every row has the same byte, so that sizes
// and offsets, whose high bytes are mostly the same, take three or four passes over the rows.
// Bytes rather than SortByText's 16-bit digits: 256 counters stay in the cache as the rows are
// scattered (on a busy machine, 300,000 lengths: 45-52 ms in bytes, 34-100 ms in 16-bit
// digits, 74 ms by a comparison sort).
template <class Key>
void SortByNumber(std::vector<std::int32_t>& order, Key&& key) {
    struct TItem {
        std::uint64_t Number;  // its sign bit turned, so that negatives come first
        std::int32_t Row;
    };
    std::vector<TItem> items(order.size()), spare(order.size());
    // With the sign bit turned, -1 becomes 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, so
    // unsigned digits put -1 first.
    for (std::size_t i = 0; i < order.size(); ++i)
        items[i] = {static_cast<std::uint64_t>(std::int64_t{key(order[i])}) ^ (1ULL << 63),
                    order[i]};
    std::vector<std::uint32_t> count(257);
    // The same counting as in SortByText, with 8-bit digits. Where all numbers lie from 0 to
    // 65535, the passes at shifts 16 to 56 find a single digit and are skipped.
    for (int shift = 0; shift < 64; shift += 8) {
        const auto digit = [&](const TItem& it) {
            return static_cast<std::size_t>(it.Number >> shift & 0xFF);
        };
        std::fill(count.begin(), count.end(), 0);
        for (const TItem& it : items) ++count[digit(it) + 1];
        if (std::find(count.begin(), count.end(), items.size()) != count.end()) continue;
        for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
        for (const TItem& it : items) spare[count[digit(it)]++] = it;
        items.swap(spare);
    }
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = items[i].Row;
}

// A filter as the quickest test that gives what MatchesMemberPatternKey gives: a pattern whose
// only wildcards are "*" at its ends is a test of the name's start, end or middle.
struct TFilterTest {
    // kPattern goes through the full matcher; the other kinds are plain comparisons of Text with
    // the key of a name.
    enum { kStarts, kEnds, kContains, kPattern } Kind = kPattern;
    std::string Text;  // the pattern without its stars (kPattern: the whole pattern)
};

// A key without wildcards has to come with `anywhere` set, or it would end as a test of the start.
// "*.txt" gives kEnds with ".txt", "ab*" gives kStarts with "ab", and "*ab*" gives kContains with
// "ab".
TFilterTest FilterTest(const std::string& key, bool anywhere) {
    if (anywhere) return {TFilterTest::kContains, key};
    std::size_t lo = 0, hi = key.size();
    while (lo < hi && key[lo] == '*') ++lo;
    while (hi > lo && key[hi - 1] == '*') --hi;
    const std::string middle = key.substr(lo, hi - lo);
    // Stars alone leave no middle, and "a*b" or "?a*" keeps a wildcard in it, so these go to the
    // full matcher whole.
    if (middle.empty() || middle.find_first_of("*?") != std::string::npos)
        return {TFilterTest::kPattern, key};
    if (lo > 0 && hi < key.size()) return {TFilterTest::kContains, middle};
    if (lo > 0) return {TFilterTest::kEnds, middle};
    return {TFilterTest::kStarts, middle};
}

}  // namespace

const char* FolderColumnTitle(TFolderColumn column) {
    switch (column) {
        case TFolderColumn::Archive:
            return "Archive";
        case TFolderColumn::Index:
            return "#";
        case TFolderColumn::Name:
            return "Name";
        case TFolderColumn::Length:
            return "Length";
        case TFolderColumn::Stored:
            return "Stored";
        case TFolderColumn::Offset:
            return "Offset";
        case TFolderColumn::State:
            return "State";
        case TFolderColumn::Copies:
            return "Copies";
        case TFolderColumn::FirstHit:
            return "First hit";
    }
    return "";
}

std::int32_t TFolderRows::AddArchive(const std::string& relative,
                                     const JFLFile::TJFLFileEntries& entries,
                                     const JFLFile::TJFLNames& names) {
    // The archive's number is its place in archives_ and firstRow_, which have to grow together.
    const auto archive = static_cast<std::int32_t>(archives_.size());
    archives_.push_back(relative);
    // Taken before the rows are added, so it is the row of entry 0. An archive without entries has
    // the same first row as the archive after it.
    firstRow_.push_back(RowCount());
    // Room for this archive, growing as a vector grows: an exact reserve per archive would move
    // every row of the archives before at each one.
    if (rows_.capacity() < rows_.size() + entries.size())
        rows_.reserve(std::max(rows_.size() + entries.size(), 2 * rows_.capacity()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JFLFile::TJFLFileEntry& e = entries[i];
        // The index this row is about to get, under which stored_ and states_ hold what they know
        // of it.
        const auto number = static_cast<std::int32_t>(rows_.size());
        TFolderRow row;
        row.Archive = archive;
        row.Index = static_cast<std::int32_t>(i);
        row.Offset = e.Offset;
        row.Size = e.Size;
        std::string stored = JFLFile::ConvertJFLFileNameToString(e.Name);
        JFLFile::TShownName shown = JFLFile::ShowJFLName(stored, names);
        row.Name = std::move(shown.Text);
        row.NameIsText = shown.IsText;
        // Kept just where the shown name differs; StoredName falls back on Name for the other
        // rows.
        if (row.Name != stored) stored_.emplace(number, std::move(stored));
        std::string key = JFLFile::FileNameKey(row.Name);
        // keys_ stays empty while each name is its own key. The first name that differs fills it
        // with empty strings for the rows before, and from then on each row adds one string, empty
        // where the name itself serves. If rows 0 and 1 serve and row 2 does not, keys_ becomes
        // two empty strings and the key of row 2.
        if (key != row.Name) {
            if (keys_.empty()) keys_.resize(rows_.size());
            keys_.push_back(std::move(key));
        } else if (!keys_.empty()) {
            keys_.emplace_back();
        }
        rows_.push_back(std::move(row));
    }
    // The cached orders lack the new rows, so they go before Arrange asks for one.
    ForgetAll();
    Arrange();
    return archive;
}

std::int32_t TFolderRows::AddUnreadable(const std::string& relative, const std::string& error) {
    const auto archive = static_cast<std::int32_t>(archives_.size());
    archives_.push_back(relative);
    firstRow_.push_back(RowCount());
    // Before the row is added, RowCount() is the number it will get.
    states_[RowCount()] = error;
    TFolderRow row;
    row.Archive = archive;
    row.Index = -1;
    row.Damaged = true;
    rows_.push_back(std::move(row));
    // Once keys_ is in use it needs one string per row, or the keys of later rows would shift.
    if (!keys_.empty()) keys_.emplace_back();
    ForgetAll();
    Arrange();
    return archive;
}

// The filter and the sort column are kept and apply to the archives added afterwards.
void TFolderRows::Clear() {
    archives_.clear();
    rows_.clear();
    firstRow_.clear();
    stored_.clear();
    states_.clear();
    keys_.clear();
    narrowed_ = false;
    copiesKnown_ = false;
    ForgetAll();
    Arrange();
}

void TFolderRows::ForgetAll() {
    // An emptied order no longer has as many items as there are rows, which is how Order knows to
    // build it again.
    for (std::vector<std::int32_t>& order : orders_) order.clear();
}

// With archives that start at rows 0 and 5, entry 2 of archive 1 is row 7, while entry 6 of
// archive 0 gives -1, since row 6 lies past that archive's end. A negative entry, as a finding
// about a whole archive has, gives -1 too.
std::int32_t TFolderRows::RowOf(std::int32_t archive, std::int32_t entry) const {
    if (archive < 0 || archive >= ArchiveCount() || entry < 0) return -1;
    const std::int32_t row = firstRow_[Size(archive)] + entry;
    const std::int32_t end =
        archive + 1 < ArchiveCount() ? firstRow_[Size(archive + 1)] : RowCount();
    // The single row of an unreadable archive sits where entry 0 would be, so it is ruled out
    // here.
    return row < end && !rows_[Size(row)].Unreadable() ? row : -1;
}

std::string TFolderRows::StoredName(std::int32_t row) const {
    const auto found = stored_.find(row);
    return found != stored_.end() ? found->second : rows_[Size(row)].Name;
}

// A key is the stored name and its occurrence within the archive: of the entries a, b, a the last
// is a with occurrence 1. The keys come back in the order of `rows`.
std::vector<TMemberKey> TFolderRows::KeysOf(const std::vector<std::int32_t>& rows) const {
    // Each archive's entries counted by name once, as far as the last row asked for.
    std::unordered_map<std::int32_t, std::int32_t> last;  // archive -> its last row asked for
    for (const std::int32_t r : rows) {
        std::int32_t& l = last.try_emplace(rows_[Size(r)].Archive, r).first->second;
        l = std::max(l, r);
    }
    std::unordered_map<std::int32_t, std::int32_t> occurrence;  // row -> its occurrence
    for (const auto& [archive, end] : last) {
        // A new count for each archive, so the same name in two archives starts at 0 in both.
        std::unordered_map<std::string, std::int32_t> seen;
        // Starts at the archive's first row even when that one was not asked for, since equal
        // names before a row set its number.
        for (std::int32_t r = firstRow_[Size(archive)]; r <= end; ++r)
            occurrence[r] = seen[StoredName(r)]++;
    }
    std::vector<TMemberKey> keys;
    keys.reserve(rows.size());
    for (const std::int32_t r : rows) keys.push_back({StoredName(r), occurrence[r]});
    return keys;
}

const std::string& TFolderRows::StateOf(std::int32_t row) const {
    // Static, since the function returns a reference and the string has to outlast the call.
    static const std::string kNone;
    const auto found = states_.find(row);
    return found == states_.end() ? kNone : found->second;
}

// Replaces the damage and the state a row had, while AddFinding adds to them. A finding about the
// same entry has to come after this call to keep its mark.
void TFolderRows::SetChecked(std::int32_t archive, std::int32_t entry, std::int64_t length,
                             bool damage, const std::string& state) {
    const std::int32_t row = RowOf(archive, entry);
    if (row < 0) return;
    TFolderRow& r = rows_[Size(row)];
    r.Checked = true;
    r.Length = length;
    r.Damaged = damage;
    // No text means no item in the map, so that Cell falls back on its own words.
    if (state.empty())
        states_.erase(row);
    else
        states_[row] = state;
    Forget(TFolderColumn::Length);
    Forget(TFolderColumn::State);
}

void TFolderRows::AddFinding(std::int32_t archive, std::int32_t entry, bool damage,
                             const std::string& what) {
    const std::int32_t row = RowOf(archive, entry);
    if (row < 0) return;
    // A finding without damage does not take back damage set earlier, and try_emplace below keeps
    // the first text a row got.
    rows_[Size(row)].Damaged = rows_[Size(row)].Damaged || damage;
    states_.try_emplace(row, what);
    Forget(TFolderColumn::State);
}

void TFolderRows::SetCopies(const JFLFile::TJFLDuplicates& duplicates) {
    std::unordered_map<std::string, std::int32_t> byPath;
    // The duplicates refer to archives by places in their own list, so the two lists are matched
    // by relative path. An archive that this table does not hold is passed over.
    for (std::int32_t a = 0; a < ArchiveCount(); ++a) byPath.emplace(archives_[Size(a)], a);
    for (TFolderRow& row : rows_) {
        // A readable row starts as held by its own archive alone; the names listed in `duplicates`
        // then overwrite this, so nothing stays from an earlier call.
        row.CopyArchives = row.Unreadable() ? 0 : 1;
        row.CopiesDiffer = false;
    }
    for (const JFLFile::TJFLDuplicateName& name : duplicates.Names) {
        const auto archives = static_cast<std::int32_t>(name.ArchiveCount());
        for (const JFLFile::TJFLCopy& copy : name.Copies) {
            const auto found = byPath.find(duplicates.Archives[copy.Archive].Relative);
            if (found == byPath.end()) continue;
            const std::int32_t row = RowOf(found->second, copy.Index);
            if (row < 0) continue;
            rows_[Size(row)].CopyArchives = archives;
            rows_[Size(row)].CopiesDiffer = !name.Same();
        }
    }
    copiesKnown_ = true;
    Forget(TFolderColumn::Copies);
    // The duplicates-only switch tests CopyArchives, so other rows may be shown now.
    Arrange();
}

void TFolderRows::SetFilter(const std::string& pattern) {
    filter_ = pattern;
    Arrange();
}

void TFolderRows::SetDuplicatesOnly(bool only) {
    duplicatesOnly_ = only;
    Arrange();
}

void TFolderRows::SetHits(const std::vector<TFolderHit>& hits) {
    for (TFolderRow& row : rows_) row.FirstHit = -1;
    for (const TFolderHit& hit : hits) {
        const std::int32_t row = RowOf(hit.Archive, hit.Entry);
        if (row >= 0) rows_[Size(row)].FirstHit = hit.FirstHit;
    }
    // Set for an empty list too: a search without hits then shows no rows.
    narrowed_ = true;
    Forget(TFolderColumn::FirstHit);
    Arrange();
}

void TFolderRows::ClearHits() {
    for (TFolderRow& row : rows_) row.FirstHit = -1;
    narrowed_ = false;
    // With the hits gone this column holds -1 in each row and would order nothing.
    if (sortColumn_ == TFolderColumn::FirstHit) sortColumn_ = TFolderColumn::Index;
    Forget(TFolderColumn::FirstHit);
    Arrange();
}

void TFolderRows::SortBy(TFolderColumn column) {
    // Choosing the sorted column again turns its direction; choosing Index gives ascending order
    // each time.
    if (column == sortColumn_ && column != TFolderColumn::Index)
        descending_ = !descending_;
    else
        descending_ = false;
    sortColumn_ = column;
    Arrange();
}

// Sets all three before a single rebuild, where separate calls would rebuild the list each time.
void TFolderRows::Arrange(const std::string& filter, TFolderColumn column, bool descending) {
    filter_ = filter;
    sortColumn_ = column;
    descending_ = descending;
    Arrange();
}

// Fills the cache ahead, so that a later sort by this column has just the filtering left to do.
void TFolderRows::PrepareOrder(TFolderColumn column) {
    Order(column);
}

// A cached order is ascending and holds all the rows. Arrange applies the filters and the
// direction afterwards, so a change of those leaves the cache valid.
const std::vector<std::int32_t>& TFolderRows::Order(TFolderColumn column) {
    std::vector<std::int32_t>& order = orders_[static_cast<std::size_t>(column)];
    if (order.size() == rows_.size()) return order;
    order.resize(rows_.size());
    // Starting from the row numbers lets the stable sorts below leave equal rows in table order.
    std::iota(order.begin(), order.end(), 0);
    const auto by = [&](auto key) {
        SortByNumber(order, [&](std::int32_t r) { return key(rows_[Size(r)]); });
    };
    switch (column) {
        case TFolderColumn::Index:
            break;
        case TFolderColumn::Archive: {
            // The archives in order of their paths, each one's rows together as they are.
            std::vector<std::int32_t> archives(archives_.size());
            std::iota(archives.begin(), archives.end(), 0);
            SortByText(archives,
                       [this](std::int32_t a) -> const std::string& { return archives_[Size(a)]; });
            order.clear();
            for (const std::int32_t a : archives) {
                const std::int32_t end =
                    a + 1 < ArchiveCount() ? firstRow_[Size(a + 1)] : RowCount();
                // The archives divide the rows among them, so the order reaches its full size
                // again, which the test at the top needs.
                for (std::int32_t r = firstRow_[Size(a)]; r < end; ++r) order.push_back(r);
            }
            break;
        }
        case TFolderColumn::Name:
            SortByText(order, [this](std::int32_t r) -> const std::string& {
                return rows_[Size(r)].Name;
            });
            break;
        case TFolderColumn::Length:
            by([](const TFolderRow& r) { return r.Length; });
            break;
        case TFolderColumn::Stored:
            by([](const TFolderRow& r) { return r.StoredBytes(); });
            break;
        case TFolderColumn::Offset:
            by([](const TFolderRow& r) { return std::int64_t{r.Offset}; });
            break;
        case TFolderColumn::State:
            // Undamaged rows come before damaged ones, and then the stored texts are compared.
            // Words that Cell supplies itself, such as "ok", are not in states_ and sort as empty
            // text.
            std::stable_sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
                const bool da = rows_[Size(a)].Damaged, db = rows_[Size(b)].Damaged;
                return da != db ? da < db : StateOf(a) < StateOf(b);
            });
            break;
        case TFolderColumn::Copies:
            by([](const TFolderRow& r) {
                // The number of archives decides and a difference breaks the tie: 3 the same give
                // 6, 3 that differ give 7, and 4 the same give 8.
                return std::int64_t{r.CopyArchives} * 2 + (r.CopiesDiffer ? 1 : 0);
            });
            break;
        case TFolderColumn::FirstHit:
            by([](const TFolderRow& r) { return r.FirstHit; });
            break;
    }
    return order;
}

void TFolderRows::Arrange() {
    shown_.clear();
    shown_.reserve(rows_.size());
    // A filter without wildcards is looked for anywhere in the name, so "ab" finds what "*ab*"
    // finds.
    const bool anywhere = !filter_.empty() && !HasWildcard(filter_);
    const TFilterTest test =
        FilterTest(filter_.empty() ? std::string() : JFLFile::FileNameKey(filter_), anywhere);
    const auto kept = [&](std::int32_t r) {
        const TFolderRow& row = rows_[Size(r)];
        if (narrowed_ && row.FirstHit < 0) return false;
        if (duplicatesOnly_ && row.CopyArchives < 2) return false;
        if (filter_.empty()) return true;
        // An unreadable archive has no entry name to match, so any filter text hides its row.
        if (row.Unreadable()) return false;
        // Both sides are text: what is found byte for byte is found character for character.
        const std::string_view name = KeyOfName(Size(r));
        switch (test.Kind) {
            case TFilterTest::kStarts:
                return name.starts_with(test.Text);
            case TFilterTest::kEnds:
                return name.ends_with(test.Text);
            case TFilterTest::kContains:
                return name.find(test.Text) != std::string_view::npos;
            case TFilterTest::kPattern:
                break;
        }
        return JFLFile::MatchesMemberPatternKey(name, test.Text);
    };
    // The order by Index is the row order itself, so it needs no cached order and no second pass.
    if (sortColumn_ == TFolderColumn::Index) {
        for (std::int32_t r = 0; r < RowCount(); ++r)
            if (kept(r)) shown_.push_back(r);
    } else {
        // The rows are tested in their own order, which walks memory straight through, and
        // taken in the column's, which would jump about it for every row.
        std::vector<char> keep(rows_.size());
        for (std::int32_t r = 0; r < RowCount(); ++r) keep[Size(r)] = kept(r) ? 1 : 0;
        for (const std::int32_t r : Order(sortColumn_))
            if (keep[Size(r)]) shown_.push_back(r);
    }
    // Equal rows are turned round too, so in descending order they run from the last to the first.
    if (descending_) std::reverse(shown_.begin(), shown_.end());

    // The inverse of shown_, with -1 for hidden rows: a shown_ of 4, 0 gives position_[4] = 0 and
    // position_[0] = 1.
    position_.assign(rows_.size(), -1);
    for (std::size_t at = 0; at < shown_.size(); ++at)
        position_[Size(shown_[at])] = static_cast<std::int32_t>(at);
}

std::int32_t TFolderRows::PositionOf(std::int32_t row) const {
    return row >= 0 && Size(row) < position_.size() ? position_[Size(row)] : -1;
}

// `at` counts the shown rows, not the rows of the table; the states are kept under the table's
// number, so both the number and the row are needed.
std::string TFolderRows::Cell(std::int32_t at, TFolderColumn column) const {
    const std::int32_t number = ShownRow(at);
    const TFolderRow& row = rows_[Size(number)];
    if (row.Unreadable() && column != TFolderColumn::Archive && column != TFolderColumn::State)
        return "";
    switch (column) {
        case TFolderColumn::Archive:
            return JFLFile::ShowJFLPath(archives_[Size(row.Archive)]);
        case TFolderColumn::Index:
            return JFLFile::Concat("#", row.Index);
        case TFolderColumn::Name:
            return row.Name;
        case TFolderColumn::Length:
            // A negative length stands for one not known and leaves the cell empty.
            return row.Length >= 0 ? JFLFile::Concat(row.Length) : "";
        case TFolderColumn::Stored:
            return JFLFile::Concat(row.StoredBytes());
        case TFolderColumn::Offset:
            return JFLFile::Concat(row.Offset);
        case TFolderColumn::State:
            // A stored state goes before the note about the name, and that note goes before "ok",
            // so a checked row whose name is not text does not read "ok".
            if (const std::string& state = StateOf(number); !state.empty()) return state;
            if (!row.NameIsText) return "name is not text";
            return row.Checked ? "ok" : "";
        case TFolderColumn::Copies:
            if (row.CopyArchives < 2) return "";
            return JFLFile::Concat(row.CopyArchives, ", ", row.CopiesDiffer ? "differs" : "same");
        case TFolderColumn::FirstHit:
            return row.FirstHit >= 0 ? JFLFile::Concat(row.FirstHit) : "";
    }
    return "";
}

std::int32_t TFolderRows::FindByPrefix(const std::string& prefix, std::int32_t after) const {
    const auto n = static_cast<std::int32_t>(shown_.size());
    if (n == 0 || prefix.empty()) return -1;
    for (std::int32_t k = 1; k <= n; ++k) {
        // Goes round from the row after `after` and tries `after` itself last: with 5 rows and
        // `after` 3 the places are 4, 0, 1, 2, 3. Any negative `after` counts as -1, so the search
        // starts at 0 and the remainder is not taken of a negative number.
        const std::int32_t at = ((after < 0 ? -1 : after) + k) % n;
        const std::string& name = Shown(at).Name;
        // std::equal reads as many bytes of the name as the prefix has, so shorter names have to
        // be left out first.
        if (name.size() < prefix.size()) continue;
        if (std::equal(prefix.begin(), prefix.end(), name.begin(),
                       [](char a, char b) { return Fold(a) == Fold(b); }))
            return at;
    }
    return -1;
}

}  // namespace kelvorn_ui
