/*
 * Holds the archive's table as one row per entry and works out from it which rows are shown and
 * where. Two kinds of number run through the methods: an entry indexes rows_, a position indexes
 * shown_, and position_ leads from the first to the second. A change of table, names, filter or
 * sort ends in Arrange(), which rebuilds shown_ and position_ together. What the check reports
 * goes into the rows without rearranging them, so an order by length or state is brought up to
 * date only by the next Arrange().
 */
#include "ArchiveRows.h"

#include <algorithm>
#include <unordered_map>

#include "jfl/MemberPatterns.h"
#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

namespace {

// Folds only A to Z; bytes of accented or multi-byte characters pass unchanged and keep their
// case.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasWildcard(const std::string& pattern) {
    return pattern.find_first_of("*?") != std::string::npos;
}

}  // namespace

const char* ColumnTitle(TColumn column) {
    switch (column) {
        case TColumn::Index:
            return "#";
        case TColumn::Name:
            return "Name";
        case TColumn::Length:
            return "Length";
        case TColumn::Stored:
            return "Stored";
        case TColumn::Offset:
            return "Offset";
        case TColumn::State:
            return "State";
    }
    // Reached only by a value outside the enum, which a cast from a column number could give.
    return "";
}

void TArchiveRows::Load(const JFLFile::TJFLFileEntries& entries, const JFLFile::TJFLNames& names) {
    rows_.assign(entries.size(), {});
    std::unordered_map<std::string, std::int32_t> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TArchiveRow& row = rows_[i];
        const JFLFile::TJFLFileEntry& e = entries[i];
        row.Index = static_cast<std::int32_t>(i);
        row.Stored = JFLFile::ConvertJFLFileNameToString(e.Name);
        // The map starts a new name at 0, so entries named A, B, A get occurrences 0, 0, 1.
        row.Occurrence = seen[row.Stored]++;
        row.Offset = e.Offset;
        row.Size = e.Size;
    }
    // Findings are kept by entry number, so old ones would attach themselves to whatever members
    // now have those numbers.
    damaged_ = 0;
    findings_.clear();
    ShowNames(names);
}

// Reads from the stored bytes each time, so going from one encoding to another loses nothing. The
// rows are arranged again because both the filter and the name sort work on the shown text.
void TArchiveRows::ShowNames(const JFLFile::TJFLNames& names) {
    for (TArchiveRow& row : rows_) {
        JFLFile::TShownName shown = JFLFile::ShowJFLName(row.Stored, names);
        row.Shown = std::move(shown.Text);
        row.NameIsText = shown.IsText;
    }
    Arrange();
}

void TArchiveRows::Clear() {
    rows_.clear();
    findings_.clear();
    damaged_ = 0;
    // With no rows left this empties shown_ and position_ too; the filter and sort stay for the
    // next table.
    Arrange();
}

void TArchiveRows::SetChecked(std::int32_t entry, std::int64_t length, bool damage,
                              const std::vector<std::string>& findings) {
    // The entry must be a row of the present table, as the index is not checked here. The damage
    // flag takes effect only through a finding: with an empty list the row is not marked damaged.
    TArchiveRow& row = rows_[Size(entry)];
    row.Checked = true;
    row.Length = length;
    for (const std::string& what : findings) AddFinding(entry, damage, what);
}

void TArchiveRows::AddFinding(std::int32_t entry, bool damage, const std::string& what) {
    TArchiveRow& row = rows_[Size(entry)];
    // Counts damaged rows, not findings. A note "x" followed by damage "y" and damage "z" leaves
    // State at "y", adds one to damaged_, and collects the three texts in the order they came.
    if (damage && !row.Damaged) {
        row.Damaged = true;
        ++damaged_;
        row.State = what;  // damage comes before notes in the State column
    } else if (row.State.empty()) {
        row.State = what;
    }
    std::string& all = findings_[entry];
    all += (all.empty() ? "" : "\n") + what;
}

const std::string& TArchiveRows::FindingsOf(std::int32_t entry) const {
    // Static, because a reference is returned and must outlive the call. A reference to a real
    // finding lasts only until Load or Clear empties the map.
    static const std::string kNone;
    const auto found = findings_.find(entry);
    return found == findings_.end() ? kNone : found->second;
}

void TArchiveRows::SetFilter(const std::string& pattern) {
    filter_ = pattern;
    Arrange();
}

void TArchiveRows::SortBy(TColumn column) {
    // Index is left out of the reversal, so choosing that column gives ascending table order
    // however often it is chosen.
    if (column == sortColumn_ && column != TColumn::Index)
        descending_ = !descending_;
    else
        descending_ = false;
    sortColumn_ = column;
    Arrange();
}

// Sets the direction as given, where SortBy would reverse it if the column were already the one
// sorted by.
void TArchiveRows::Arrange(const std::string& filter, TColumn column, bool descending) {
    filter_ = filter;
    sortColumn_ = column;
    descending_ = descending;
    Arrange();
}

void TArchiveRows::Arrange() {
    shown_.clear();
    shown_.reserve(rows_.size());
    // A filter of wav becomes *wav*, while *.wav is used as it stands and must match the whole
    // pattern.
    const bool anywhere = !filter_.empty() && !HasWildcard(filter_);
    const std::string pattern = anywhere ? "*" + filter_ + "*" : filter_;
    for (const TArchiveRow& row : rows_)
        if (filter_.empty() || JFLFile::MatchesMemberPattern(row.Shown, pattern))
            shown_.push_back(row.Index);

    const auto by = [this](auto key) {
        // shown_ starts in table order, and the stable sort keeps rows with equal keys that way.
        std::stable_sort(shown_.begin(), shown_.end(), [&](std::int32_t a, std::int32_t b) {
            return key(rows_[Size(a)], rows_[Size(b)]);
        });
    };
    switch (sortColumn_) {
        case TColumn::Index:
            break;  // table order, as filtered
        case TColumn::Name: {
            // Folded once, not at every comparison: the sort compares each name many times.
            std::vector<std::pair<std::string, std::int32_t>> keys;
            keys.reserve(shown_.size());
            for (const std::int32_t e : shown_) {
                std::string key = rows_[Size(e)].Shown;
                for (char& c : key) c = Fold(c);
                keys.emplace_back(std::move(key), e);
            }
            // Letters without regard to case first, then byte for byte, then table order.
            std::sort(keys.begin(), keys.end(), [this](const auto& a, const auto& b) {
                if (a.first != b.first) return a.first < b.first;
                const std::string& na = rows_[Size(a.second)].Shown;
                const std::string& nb = rows_[Size(b.second)].Shown;
                // std::sort does not keep equal elements in order, so the entry number decides
                // last. Names b, a, B come out as a, B, b: the folded keys of b and B tie, and the
                // byte of B is lower.
                return na != nb ? na < nb : a.second < b.second;
            });
            for (std::size_t k = 0; k < keys.size(); ++k) shown_[k] = keys[k].second;
            break;
        }
        // Lengths not yet known are -1 and so come before empty members when ascending.
        case TColumn::Length:
            by([](const TArchiveRow& a, const TArchiveRow& b) { return a.Length < b.Length; });
            break;
        case TColumn::Stored:
            by([](const TArchiveRow& a, const TArchiveRow& b) {
                return a.StoredBytes() < b.StoredBytes();
            });
            break;
        case TColumn::Offset:
            by([](const TArchiveRow& a, const TArchiveRow& b) { return a.Offset < b.Offset; });
            break;
        case TColumn::State:
            by([](const TArchiveRow& a, const TArchiveRow& b) {
                // False sorts before true, so damaged rows come last when ascending and first when
                // reversed. The State field is compared, not the cell's text: rows showing "ok"
                // and rows still blank tie.
                return a.Damaged != b.Damaged ? a.Damaged < b.Damaged : a.State < b.State;
            });
            break;
    }
    // Reverses the whole list, so rows with equal keys come out in reverse table order as well.
    if (descending_) std::reverse(shown_.begin(), shown_.end());

    // The inverse of shown_: with three rows and shown_ holding 2, 0, position_ becomes 1, -1, 0.
    position_.assign(rows_.size(), -1);
    for (std::size_t at = 0; at < shown_.size(); ++at)
        position_[Size(shown_[at])] = static_cast<std::int32_t>(at);
}

std::int32_t TArchiveRows::PositionOf(std::int32_t entry) const {
    return entry >= 0 && Size(entry) < position_.size() ? position_[Size(entry)] : -1;
}

std::vector<std::int32_t> TArchiveRows::EntriesOf(const std::vector<TMemberKey>& keys) const {
    std::vector<std::int32_t> entries;
    if (keys.empty()) return entries;
    std::unordered_map<std::string, std::vector<std::int32_t>> byName;
    // Rows are visited in table order, so element k of a name's list is the entry with occurrence
    // k.
    for (const TArchiveRow& row : rows_) byName[row.Stored].push_back(row.Index);
    // The result follows the order of the keys, not the table, and a key given twice yields its
    // entry twice.
    for (const TMemberKey& key : keys) {
        const auto found = byName.find(key.Stored);
        if (found != byName.end() && key.Occurrence >= 0 &&
            static_cast<std::size_t>(key.Occurrence) < found->second.size())
            entries.push_back(found->second[static_cast<std::size_t>(key.Occurrence)]);
    }
    return entries;
}

std::string TArchiveRows::Cell(std::int32_t at, TColumn column) const {
    const TArchiveRow& row = Shown(at);
    switch (column) {
        case TColumn::Index:
            return JFLFile::Concat("#", row.Index);
        case TColumn::Name:
            return row.Shown;
        case TColumn::Length:
            // An unknown length is left blank, so it can be told from a true length of 0.
            return row.Length >= 0 ? JFLFile::Concat(row.Length) : "";
        case TColumn::Stored:
            return JFLFile::Concat(row.StoredBytes());
        case TColumn::Offset:
            return JFLFile::Concat(row.Offset);
        case TColumn::State:
            // A finding takes precedence over the remark about the name, and that over "ok"; a row
            // the check has not reached stays blank.
            if (!row.State.empty()) return row.State;
            if (!row.NameIsText) return "name is not text";
            return row.Checked ? "ok" : "";
    }
    return "";
}

std::int32_t TArchiveRows::FindByPrefix(const std::string& prefix, std::int32_t after) const {
    const auto n = static_cast<std::int32_t>(shown_.size());
    if (n == 0 || prefix.empty()) return -1;
    for (std::int32_t k = 1; k <= n; ++k) {
        // Starts one past `after` and tries that row itself last: with 5 rows and after 3 the
        // order is 4, 0, 1, 2, 3. A negative `after` starts at the top.
        const std::int32_t at = ((after < 0 ? -1 : after) + k) % n;
        const std::string& name = Shown(at).Shown;
        // Must precede the comparison, which reads as many characters of the name as the prefix
        // has.
        if (name.size() < prefix.size()) continue;
        if (std::equal(prefix.begin(), prefix.end(), name.begin(),
                       [](char a, char b) { return Fold(a) == Fold(b); }))
            return at;
    }
    return -1;
}

std::int64_t TArchiveRows::TotalLength() const {
    std::int64_t total = 0;
    for (const TArchiveRow& row : rows_)
        if (row.Length > 0) total += row.Length;
    return total;
}

}  // namespace kelvorn_ui
