// A window's member table as its view's table control sees it, the same for the archive window
// and the folder window: the columns, each shown row's cells read on demand (a virtual table:
// only the rows on screen cost anything), the sort shown by the header, and what the control
// tells back (the selection, a header click, typed letters, a drag out). One table control per
// toolkit (MemberList) draws either window through this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvorn_ui {

struct TTableColumn {
    std::string Title;
    bool AlignRight = false;  // numbers
    int Width = 10;           // the width it starts with, in the font's average characters
};

class TMemberTable {
  public:
    virtual ~TMemberTable() = default;

    // ---- What the control draws ----
    // The columns shown now (their number can change: the control asks again on RowsChanged).
    virtual int ColumnCount() const = 0;
    virtual TTableColumn Column(int column) const = 0;
    // The column of the members' names: type-ahead looks there, F2 edits it, and on a list
    // whose item label is one column (Win32) it is the label.
    virtual int NameColumn() const = 0;
    virtual std::int32_t ShownCount() const = 0;
    virtual std::string Cell(std::int32_t at, int column) const = 0;
    // The row's tooltip: what the check found, one finding a line; "" for none.
    virtual std::string Tip(std::int32_t at) const = 0;
    // The column sorted by, and whether downwards, for the header's indicator.
    virtual int SortedColumn() const = 0;
    virtual bool SortedDescending() const = 0;

    // ---- What the control tells ----
    virtual void SortByColumn(int column) = 0;
    // The rows selected now, and the current row (positions as shown).
    virtual void SelectionChanged(const std::vector<std::int32_t>& rows, std::int32_t current) = 0;
    // Type-ahead: the next row after `after` whose name starts with `typed`; -1 when none.
    virtual std::int32_t FindTyped(const std::string& typed, std::int32_t after) const = 0;
    // Starts a drag of the selected members; 0 when nothing is selected.
    virtual std::uint64_t BeginDrag() = 0;
    // The drop asks for the files: written into a folder of their own (waiting for the worker);
    // the same paths again for a second ask. Empty when they could not be written (the error
    // box follows once the drag is over).
    virtual std::vector<std::string> DragFiles(std::uint64_t drag) = 0;

    // ---- Edits in the table itself (the archive window's) ----
    // Whether the names can be edited in place and files dropped in.
    virtual bool Editable() const { return false; }
    // The name cell's editor was written: "" when the edit starts, else why the name is refused.
    virtual std::string Rename(std::int32_t, const std::string&) { return ""; }
    // Files dropped on row `at` (-1: below the rows).
    virtual void DropFiles(const std::vector<std::string>&, std::int32_t) {}
};

}  // namespace kelvorn_ui
