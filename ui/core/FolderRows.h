// The folder window's table, without a toolkit: one row per entry of every archive under a
// game folder, archives in the folder's order and each archive's entries in table order, and
// one row for each archive that could not be read, saying why. The rows shown after the
// filter, the view of the names several archives hold and a find in members' narrowing, in
// the order of the column sorted by, and each cell's text. Views draw from it on demand, as
// they draw an archive window's TArchiveRows.
//
// A game holds hundreds of thousands of members: a row is kept small (what few rows have, a
// finding or stored bytes that differ from the name shown, lives beside the rows), and each
// column's order is worked out once and kept until its values change, so that a filter
// keystroke or a sort again costs one pass over the rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ArchiveRows.h"
#include "jfl/FolderDuplicates.h"
#include "jfl/JFLFormat.h"
#include "jfl/NameEncoding.h"

namespace kelvorn_ui {

enum class TFolderColumn { Archive, Index, Name, Length, Stored, Offset, State, Copies, FirstHit };
// The columns always shown; FirstHit is shown only while a find in members narrows the table.
inline constexpr int kFolderColumnCount = 8;

// The column headers: "Archive", "#", "Name", "Length", "Stored", "Offset", "State", "Copies",
// "First hit".
const char* FolderColumnTitle(TFolderColumn column);

struct TFolderRow {
    std::string Name;            // the name as text (ShowJFLName)
    std::int64_t Length = -1;    // unpacked; -1 until the background check reaches it
    std::int64_t FirstHit = -1;  // while a find in members narrows the table: its first hit
    std::int32_t Archive = 0;    // in TFolderRows::ArchivePath
    std::int32_t Index = 0;      // the entry, as list numbers it; -1: the archive is unreadable
    std::int32_t Offset = 0, Size = 0;
    // How many archives hold the name (TJFLDuplicateName::ArchiveCount; 1: this one alone), 0
    // while that is not known.
    std::int32_t CopyArchives = 0;
    bool NameIsText = true;  // false: Name holds escapes of bytes that are not text
    bool Checked = false;    // the background check has reached it
    bool Damaged = false;
    bool CopiesDiffer = false;

    bool Unreadable() const { return Index < 0; }
    // The bytes its data takes in the archive (Size + 1; 0 for an empty member).
    std::int64_t StoredBytes() const { return Size >= 0 ? static_cast<std::int64_t>(Size) + 1 : 0; }
};

// A member a find in members found, and where.
struct TFolderHit {
    std::int32_t Archive = 0;
    std::int32_t Entry = 0;
    std::int64_t FirstHit = 0;
};

class TFolderRows {
  public:
    // ---- The rows, archive by archive in the folder's order ----
    // An archive's entries as rows, names shown as `names` reads them; its number.
    std::int32_t AddArchive(const std::string& relative, const JFLFile::TJFLFileEntries& entries,
                            const JFLFile::TJFLNames& names);
    // An archive that could not be read: one row, its state the error; its number.
    std::int32_t AddUnreadable(const std::string& relative, const std::string& error);
    // No rows, no archives; the filter, the sort and the duplicates view stay.
    void Clear();
    std::int32_t ArchiveCount() const { return static_cast<std::int32_t>(archives_.size()); }
    // The archive's path relative to the folder, as added.
    const std::string& ArchivePath(std::int32_t archive) const { return archives_[Size(archive)]; }
    // The row of the archive's entry, or -1.
    std::int32_t RowOf(std::int32_t archive, std::int32_t entry) const;
    // The row's stored name (its bytes).
    std::string StoredName(std::int32_t row) const;
    // The rows' keys, which outlive a new reading of their archives' tables (a selection is
    // kept by them): worked out when asked for, which is seldom, and not kept in every row.
    std::vector<TMemberKey> KeysOf(const std::vector<std::int32_t>& rows) const;
    // What the check found of the row first, or why its archive could not be read; "" for none.
    const std::string& StateOf(std::int32_t row) const;

    // ---- What the background work finds ----
    // The archive's entry was checked: its unpacked length and what the check says of it first
    // ("" when nothing; `damage` whether that is damage). Cells only: the rows stay where they
    // are until the next Arrange.
    void SetChecked(std::int32_t archive, std::int32_t entry, std::int64_t length, bool damage,
                    const std::string& state);
    // A finding about the archive's entry (one that comes after its length, as an overlap comes
    // at the end of a check): the row is damaged when it is damage, and keeps its first state.
    void AddFinding(std::int32_t archive, std::int32_t entry, bool damage, const std::string& what);
    // The names several archives hold (FindJFLDuplicates over the same folder): every row learns
    // how many archives hold its name (1 for the others) and whether the copies differ. Archives
    // are matched by their relative paths.
    void SetCopies(const JFLFile::TJFLDuplicates& duplicates);
    bool CopiesKnown() const { return copiesKnown_; }

    // ---- The rows shown ----
    // Keeps the rows whose name matches `pattern`: "*" and "?" as extract --to reads them, and
    // a pattern without either matching anywhere in the name (letters compared as the system
    // compares file names); "" keeps every row.
    void SetFilter(const std::string& pattern);
    const std::string& Filter() const { return filter_; }
    // Only the names several archives hold (View > Duplicates), or every row.
    void SetDuplicatesOnly(bool only);
    bool DuplicatesOnly() const { return duplicatesOnly_; }
    // A find in members: only the hits shown, each with its first hit; ClearHits shows every
    // row again.
    void SetHits(const std::vector<TFolderHit>& hits);
    void ClearHits();
    bool Narrowed() const { return narrowed_; }
    // Sorts by the column; the same column again reverses the order. Sorting by "#" gives the
    // folder's and the tables' order back. Text sorts by its letters without regard to case,
    // then byte for byte; every tie keeps the folder's order.
    void SortBy(TFolderColumn column);
    TFolderColumn SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }
    // The filter and the order at once.
    void Arrange(const std::string& filter, TFolderColumn column, bool descending);
    // Works out the column's order now, which the first sort by it would (about 0.1 s for
    // 300,000 names): for a window to do once the rows are read, before anyone clicks. It is
    // kept until the column's values change.
    void PrepareOrder(TFolderColumn column);

    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int32_t ShownCount() const { return static_cast<std::int32_t>(shown_.size()); }
    const TFolderRow& Row(std::int32_t row) const { return rows_[Size(row)]; }
    // The row shown at position `at` (0 at the top), and its number.
    const TFolderRow& Shown(std::int32_t at) const { return rows_[Size(shown_[Size(at)])]; }
    std::int32_t ShownRow(std::int32_t at) const { return shown_[Size(at)]; }
    // Where the row is shown, or -1 when hidden.
    std::int32_t PositionOf(std::int32_t row) const;
    std::string Cell(std::int32_t at, TFolderColumn column) const;
    // The first row shown after `after` (wrapping round) whose name starts with `prefix`,
    // letters compared without regard to case; -1 when none.
    std::int32_t FindByPrefix(const std::string& prefix, std::int32_t after) const;

  private:
    static constexpr int kColumns = static_cast<int>(TFolderColumn::FirstHit) + 1;
    static std::size_t Size(std::int32_t i) { return static_cast<std::size_t>(i); }
    void Arrange();
    void Forget(TFolderColumn column) { orders_[static_cast<std::size_t>(column)].clear(); }
    void ForgetAll();
    // Every row in the column's ascending order, worked out when first asked for.
    const std::vector<std::int32_t>& Order(TFolderColumn column);
    // The row's name as the system tells names apart.
    const std::string& KeyOfName(std::size_t row) const {
        return keys_.empty() || keys_[row].empty() ? rows_[row].Name : keys_[row];
    }

    std::vector<std::string> archives_;
    std::vector<TFolderRow> rows_;
    std::vector<std::int32_t> firstRow_;  // per archive: its first row
    // What few rows have: stored bytes that are not the name shown, and a state.
    std::unordered_map<std::int32_t, std::string> stored_, states_;
    // The names as the system tells them apart (FileNameKey), where that is not the name shown
    // (on Windows); none while every name is its own.
    std::vector<std::string> keys_;
    std::array<std::vector<std::int32_t>, kColumns> orders_;
    std::vector<std::int32_t> shown_;     // rows, in the order shown
    std::vector<std::int32_t> position_;  // row -> where it is shown, -1 hidden
    std::string filter_;
    TFolderColumn sortColumn_ = TFolderColumn::Index;
    bool descending_ = false;
    bool duplicatesOnly_ = false;
    bool narrowed_ = false;
    bool copiesKnown_ = false;
};

}  // namespace kelvorn_ui
