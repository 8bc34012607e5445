// The folder window's table, without a toolkit: one row per entry of every archive under a
// game folder, archives in the folder's order and each archive's entries in table order, and
// one row for each archive that could not be read, saying why. The rows shown after the
// filter, the view of the names several archives hold and a find in members' narrowing, in
// the order of the column sorted by, and each cell's text. Views draw from it on demand, as
// they draw an archive window's TArchiveRows.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ArchiveRows.h"
#include "FolderDuplicates.h"
#include "JFLFormat.h"
#include "NameEncoding.h"

namespace kelvorn_ui {

enum class TFolderColumn { Archive, Index, Name, Length, Stored, Offset, State, Copies, FirstHit };
// The columns always shown; FirstHit is shown only while a find in members narrows the table.
inline constexpr int kFolderColumnCount = 8;

// The column headers: "Archive", "#", "Name", "Length", "Stored", "Offset", "State", "Copies",
// "First hit".
const char* FolderColumnTitle(TFolderColumn column);

struct TFolderRow {
    std::int32_t Archive = 0;  // in TFolderRows::ArchivePath
    // The entry, as an archive window's row holds it. Index -1: the archive could not be read,
    // and State says why.
    TArchiveRow Member;
    // How many archives hold the name (TJFLDuplicateName::ArchiveCount; 1: this one alone), 0
    // while that is not known; whether the copies' bytes differ.
    std::int32_t CopyArchives = 0;
    bool CopiesDiffer = false;
    std::int64_t FirstHit = -1;  // while a find in members narrows the table: its first hit

    bool Unreadable() const { return Member.Index < 0; }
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
    // An archive that could not be read: one row, its State the error; its number.
    std::int32_t AddUnreadable(const std::string& relative, const std::string& error);
    // No rows, no archives; the filter, the sort and the views stay.
    void Clear();
    std::int32_t ArchiveCount() const { return static_cast<std::int32_t>(archives_.size()); }
    // The archive's path relative to the folder, as added.
    const std::string& ArchivePath(std::int32_t archive) const { return archives_[Size(archive)]; }
    // The row of the archive's entry, or -1.
    std::int32_t RowOf(std::int32_t archive, std::int32_t entry) const;

    // ---- What the background work finds ----
    // The archive's entry was checked: its unpacked length and what the check says of it first
    // ("" when nothing; `damage` whether that is damage). Cells only: the rows stay where they
    // are until the next Arrange.
    void SetChecked(std::int32_t archive, std::int32_t entry, std::int64_t length, bool damage,
                    const std::string& state);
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
    // folder's and the tables' order back.
    void SortBy(TFolderColumn column);
    TFolderColumn SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }
    // The filter and the order at once.
    void Arrange(const std::string& filter, TFolderColumn column, bool descending);

    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int32_t ShownCount() const { return static_cast<std::int32_t>(shown_.size()); }
    const TFolderRow& Row(std::int32_t row) const { return rows_[Size(row)]; }
    // The row shown at position `at` (0 at the top).
    const TFolderRow& Shown(std::int32_t at) const { return rows_[Size(shown_[Size(at)])]; }
    std::int32_t ShownRow(std::int32_t at) const { return shown_[Size(at)]; }
    // Where the row is shown, or -1 when hidden.
    std::int32_t PositionOf(std::int32_t row) const;
    std::string Cell(std::int32_t at, TFolderColumn column) const;
    // The first row shown after `after` (wrapping round) whose name starts with `prefix`,
    // letters compared without regard to case; -1 when none.
    std::int32_t FindByPrefix(const std::string& prefix, std::int32_t after) const;

  private:
    static std::size_t Size(std::int32_t i) { return static_cast<std::size_t>(i); }
    void Arrange();
    bool Kept(const TFolderRow& row, std::size_t i, const std::string& key, bool anywhere) const;

    std::vector<std::string> archives_;
    std::vector<TFolderRow> rows_;
    std::vector<std::int32_t> firstRow_;  // per archive: its first row
    // The names as the system tells them apart (FileNameKey), made once, where they differ
    // from the names shown (Windows); empty elsewhere.
    std::vector<std::string> keys_;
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
