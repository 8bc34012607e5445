// A window's member table on a virtual list view (LVS_OWNERDATA, report view), the archive
// window's and the folder window's alike: the list holds no text, it asks for each cell it draws
// (LVN_GETDISPINFO) and the rows come from the window (MemberTable.h). The item's own label is
// the name's column, shown in its place among the others (after "#"), so that the list's
// in-place edit (F2, LVM_EDITLABEL) edits the name. A tooltip over a row shows its findings.
#pragma once

#include <cstdint>
#include <vector>

#include "MemberTable.h"
#include "WindowsHeaders.h"
// after windows.h, which it needs
#include <commctrl.h>

namespace kelvorn_ui {

class TMemberList {
  public:
    // A list view child of `parent` (which gets its notifications and the tooltip's) drawing
    // the table's rows.
    TMemberList(HWND parent, int id, const TMemberTable& table);
    ~TMemberList();
    TMemberList(const TMemberList&) = delete;
    TMemberList& operator=(const TMemberList&) = delete;

    HWND Handle() const { return list_; }
    HWND Tooltip() const { return tip_; }

    // The rows changed: the list takes their number (and the table's columns, when they
    // changed), the selection and current row given, and the sort's arrow.
    void ShowRows(const std::vector<std::int32_t>& selected, std::int32_t current);
    // The visible cells are drawn again.
    void Redraw();
    // Selects every row.
    void SelectAll();
    // While ShowRows or SelectAll set the selection: the list's notifications of it are the
    // window's own doing, no user's.
    bool Applying() const { return applying_; }

    std::vector<std::int32_t> Selection() const;
    std::int32_t Current() const;
    // The row under a point of the screen, or -1.
    std::int32_t RowAt(POINT screen) const;
    // The table's column at a column index of the list.
    int ColumnAt(int index) const;

    // The notifications the parent passes on: a cell's text (LVN_GETDISPINFOW) and a tooltip's
    // (TTN_GETDISPINFOW).
    void FillCell(NMLVDISPINFOW& info) const;
    void FillTip(NMTTDISPINFOW& info);

  private:
    void MakeColumns();
    void ShowSort();
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    void PointerAt(POINT client);

    const TMemberTable& table_;
    std::vector<int> columns_;  // the table's column at each column index of the list
    HWND list_ = nullptr;
    HWND tip_ = nullptr;
    std::int32_t tipRow_ = -1;
    std::wstring tipText_;
    bool applying_ = false;
};

}  // namespace kelvorn_ui
