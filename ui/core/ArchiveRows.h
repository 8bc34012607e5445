// The archive window's member table, without a toolkit: one row per entry in table order, the
// rows shown after the filter, in the order of the column sorted by, and each cell's text.
// Views draw from it on demand (virtual tables), so a table of 100,000 entries costs only the
// rows on screen to draw.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "jfl/JFLFormat.h"
#include "jfl/NameEncoding.h"

namespace kelvorn_ui {

enum class TColumn { Index, Name, Length, Stored, Offset, State };
inline constexpr int kColumnCount = 6;

// The column headers, as the table shows them: "#", "Name", "Length", "Stored", "Offset",
// "State".
const char* ColumnTitle(TColumn column);

// Which entry a row is, in a way that outlives a new reading of the table: the k-th entry
// bearing that stored name. A selection is kept by these when the archive is read again.
struct TMemberKey {
    std::string Stored;       // the name's bytes
    std::int32_t Occurrence;  // 0 for the first entry bearing it
    bool operator==(const TMemberKey&) const = default;
};

struct TArchiveRow {
    std::int32_t Index = 0;  // the entry, as list numbers it
    std::string Stored;      // the name's bytes
    std::int32_t Occurrence = 0;
    std::string Shown;       // the name as text (ShowJFLName)
    bool NameIsText = true;  // false: Shown holds escapes of bytes that are not text
    std::int32_t Offset = 0, Size = 0;
    std::int64_t Length = -1;  // unpacked; -1 until the check reaches it (or never decodes)
    bool Checked = false;      // the background check has reached it
    bool Damaged = false;
    std::string State;  // what the check found first ("" while nothing)

    TMemberKey Key() const { return {Stored, Occurrence}; }
    // The bytes its data takes in the archive (Size + 1; 0 for an empty member).
    std::int64_t StoredBytes() const { return Size >= 0 ? static_cast<std::int64_t>(Size) + 1 : 0; }
};

class TArchiveRows {
  public:
    // One row per entry in table order, names shown as `names` reads them; the filter and the
    // sort stay as they were.
    void Load(const JFLFile::TJFLFileEntries& entries, const JFLFile::TJFLNames& names);
    // The names shown again as `names` reads them.
    void ShowNames(const JFLFile::TJFLNames& names);
    void Clear();

    // ---- What the background check finds ----
    // Entry i was checked: its unpacked length (-1: not decoded) and its findings ("What" texts;
    // `damage` whether any is damage).
    void SetChecked(std::int32_t entry, std::int64_t length, bool damage,
                    const std::vector<std::string>& findings);
    // A finding that comes at the end of the check (an overlap): added to entry i's.
    void AddFinding(std::int32_t entry, bool damage, const std::string& what);
    std::int32_t DamagedCount() const { return damaged_; }
    // Every finding about entry i, one per line (the row's tooltip); "" when none. Kept beside
    // the rows: few entries have any.
    const std::string& FindingsOf(std::int32_t entry) const;

    // ---- The rows shown ----
    // Keeps the rows whose name matches `pattern`: "*" and "?" as extract --to reads them, and a
    // pattern without either matching anywhere in the name; "" keeps every row.
    void SetFilter(const std::string& pattern);
    const std::string& Filter() const { return filter_; }
    // Sorts by the column; the same column again reverses the order. Sorting by "#" gives table
    // order back.
    void SortBy(TColumn column);
    TColumn SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }

    std::int32_t EntryCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int32_t ShownCount() const { return static_cast<std::int32_t>(shown_.size()); }
    const TArchiveRow& Entry(std::int32_t entry) const { return rows_[Size(entry)]; }
    // The row shown at position `at` (0 at the top).
    const TArchiveRow& Shown(std::int32_t at) const { return rows_[Size(shown_[Size(at)])]; }
    // Where entry i is shown, or -1 when the filter hides it.
    std::int32_t PositionOf(std::int32_t entry) const;
    // The entries the keys name, each found (those the table no longer holds left out).
    std::vector<std::int32_t> EntriesOf(const std::vector<TMemberKey>& keys) const;
    std::string Cell(std::int32_t at, TColumn column) const;

    // The first row shown after `after` (wrapping round) whose name starts with `prefix`,
    // letters compared without regard to case; -1 when none.
    std::int32_t FindByPrefix(const std::string& prefix, std::int32_t after) const;

    std::int64_t TotalLength() const;  // of the rows whose length is known

    // The filter and the order at once (a table read again keeps the ones it had).
    void Arrange(const std::string& filter, TColumn column, bool descending);

  private:
    static std::size_t Size(std::int32_t i) { return static_cast<std::size_t>(i); }
    void Arrange();  // filter, then sort

    std::vector<TArchiveRow> rows_;
    std::unordered_map<std::int32_t, std::string> findings_;
    std::vector<std::int32_t> shown_;     // entries, in the order shown
    std::vector<std::int32_t> position_;  // entry -> where it is shown, -1 hidden
    std::string filter_;
    TColumn sortColumn_ = TColumn::Index;
    bool descending_ = false;
    std::int32_t damaged_ = 0;
};

}  // namespace kelvorn_ui
