/*
 * Shows a member table in a virtual list view that holds a row count, selection and focus but no
 * text; FillCell fetches each cell from the table as the list asks for it. columns_ translates the
 * list's column indexes into the table's, with the name put at index 0. ShowRows has to follow a
 * change of the table's rows, as the list cannot notice one itself: it sets the count, then
 * selection, focus and sort arrow. The subclass procedure follows the pointer, so that the tooltip
 * text from FillTip belongs to the row under it.
 */
#include "MemberList.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "FormSupport.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

// Together with the procedure's address this identifies the subclass, so setting and removing must
// use the same value.
constexpr UINT_PTR kSubclassId = 1;
// Findings can run to several lines: the tooltip wraps at this width.
constexpr int kTipWidth = 480;

}  // namespace

// The table is kept by reference and must outlive this object. Its columns and Editable are read
// during construction, so it has to be ready to answer by then.
TMemberList::TMemberList(HWND parent, int id, const TMemberTable& table) : table_(table) {
    list_ =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                              LVS_SHOWSELALWAYS | (table.Editable() ? LVS_EDITLABELS : 0),
                          0, 0, 100, 100, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
    ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
    MakeColumns();

    // The findings' tooltip: one tool, the whole list, whose text is asked for each time it
    // shows; it is taken down when the pointer moves to another row.
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The first flag makes uId a window handle, the list's; the second lets the tooltip see the
    // list's mouse messages without anyone relaying them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // The window that is asked for the text (TTN_GETDISPINFO), which is why the parent has to pass
    // that on to FillTip.
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(list_);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    ::SetWindowSubclass(list_, &TMemberList::Subclass, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
}

// The parent may have destroyed its children already, hence the IsWindow checks. If the list still
// lives, the subclass must come off, since it carries a pointer to this object. The list itself is
// left to its parent.
TMemberList::~TMemberList() {
    if (list_ && ::IsWindow(list_))
        ::RemoveWindowSubclass(list_, &TMemberList::Subclass, kSubclassId);
    if (tip_ && ::IsWindow(tip_)) ::DestroyWindow(tip_);
}

void TMemberList::MakeColumns() {
    const auto header = reinterpret_cast<HWND>(::SendMessageW(list_, LVM_GETHEADER, 0, 0));
    // Deleting column 0 moves the others down, so the loop repeats it until the header is empty.
    while (::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) > 0)
        ::SendMessageW(list_, LVM_DELETECOLUMN, 0, 0);
    // The name first, as the item's label; the others after it in the table's order, and the
    // order shown the table's.
    const int count = table_.ColumnCount();
    columns_.assign(1, table_.NameColumn());
    for (int c = 0; c < count; ++c)
        if (c != table_.NameColumn()) columns_.push_back(c);
    TEXTMETRICW metrics{};
    HDC dc = ::GetDC(list_);
    HGDIOBJ old = ::SelectObject(dc, WindowFont());
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(list_, dc);
    std::vector<int> order(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const TTableColumn look = table_.Column(columns_[i]);
        const std::wstring title = WidenUtf8(look.Title);
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.fmt = look.AlignRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
        // The table gives widths in characters: 10 of them at an average of 6 pixels make 72 with
        // the padding.
        c.cx = look.Width * metrics.tmAveCharWidth + 12;
        c.pszText = const_cast<wchar_t*>(title.c_str());
        ::SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
        // The inverse of columns_. With the name as column 2 of 4, columns_ is {2, 0, 1, 3} and
        // order becomes {1, 2, 0, 3}: the list's item label, index 0, is drawn third, where the
        // table has it.
        order[static_cast<std::size_t>(columns_[i])] = static_cast<int>(i);
    }
    ::SendMessageW(list_, LVM_SETCOLUMNORDERARRAY, order.size(),
                   reinterpret_cast<LPARAM>(order.data()));
}

// An index outside the list's columns, such as -1, falls back to the name's column, so callers
// always get a column of the table.
int TMemberList::ColumnAt(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < columns_.size()
               ? columns_[static_cast<std::size_t>(index)]
               : table_.NameColumn();
}

void TMemberList::ShowRows(const std::vector<std::int32_t>& selected, std::int32_t current) {
    // The messages below notify the parent while they are being sent, so the flag has to stay up
    // until the last of them.
    applying_ = true;
    // Rebuilding loses widths and an order the user has dragged, so it waits until the number of
    // columns differs.
    if (static_cast<std::size_t>(table_.ColumnCount()) != columns_.size()) MakeColumns();
    const std::int32_t count = table_.ShownCount();
    ::SendMessageW(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // The list keeps selection by index, and an index may now stand for another member. Item -1
    // addresses every row, so one message clears all the old state.
    state.state = 0;
    ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&state));
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    // One message selects all, where a large table would otherwise take one per row. This relies
    // on `selected` naming no row twice: {0, 0, 1} in a table of 3 would select row 2 as well.
    if (count > 0 && static_cast<std::int32_t>(selected.size()) == count) {
        ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&state));
    } else {
        // The range check matters beyond stale rows: a -1 sent on would select the whole list.
        for (const std::int32_t row : selected)
            if (row >= 0 && row < count)
                ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                               reinterpret_cast<LPARAM>(&state));
    }
    // Otherwise no row has the focus. The selection mark goes with it, as that is where a Shift
    // selection starts from.
    if (current >= 0 && current < count) {
        state.stateMask = state.state = LVIS_FOCUSED;
        ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(current),
                       reinterpret_cast<LPARAM>(&state));
        ::SendMessageW(list_, LVM_SETSELECTIONMARK, 0, current);
        ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(current), FALSE);
    }
    ::InvalidateRect(list_, nullptr, FALSE);
    ShowSort();
    applying_ = false;
}

void TMemberList::Redraw() {
    ::InvalidateRect(list_, nullptr, FALSE);
}

void TMemberList::ShowSort() {
    const auto header = reinterpret_cast<HWND>(::SendMessageW(list_, LVM_GETHEADER, 0, 0));
    const bool descending = table_.SortedDescending();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        // Both arrows go first, so the column sorted before loses its own. The other format bits,
        // such as the alignment, are written back as they were read.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (ColumnAt(i) == table_.SortedColumn())
            item.fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
        ::SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void TMemberList::SelectAll() {
    applying_ = true;
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED;
    ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&state));
    applying_ = false;
}

std::vector<std::int32_t> TMemberList::Selection() const {
    const auto count = static_cast<std::int32_t>(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    const auto selected =
        static_cast<std::int32_t>(::SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0));
    std::vector<std::int32_t> rows;
    // An empty list takes this way too: 0 equals 0, and no rows come back.
    if (selected == count) {  // Ctrl+A on a large table: no walk through every row
        rows.resize(static_cast<std::size_t>(count));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    rows.reserve(static_cast<std::size_t>(selected));
    // The search starts after the row given, so -1 includes row 0. Each hit is the next start,
    // which gives the rows in ascending order until -1 ends the loop.
    int at = -1;
    while ((at = static_cast<int>(::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(at),
                                                 LVNI_SELECTED))) >= 0)
        rows.push_back(at);
    return rows;
}

// -1 when no row has the focus.
std::int32_t TMemberList::Current() const {
    return static_cast<std::int32_t>(
        ::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

std::int32_t TMemberList::RowAt(POINT screen) const {
    LVHITTESTINFO hit{};
    hit.pt = screen;
    ::ScreenToClient(list_, &hit.pt);
    const auto row = static_cast<std::int32_t>(
        ::SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return row >= 0 && (hit.flags & LVHT_ONITEM) ? row : -1;
}

void TMemberList::FillCell(NMLVDISPINFOW& info) const {
    LVITEMW& item = info.item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    // The buffer is the list's. Emptying it first makes a row that is out of range draw blank
    // instead of showing leftovers.
    item.pszText[0] = L'\0';
    // The table may have shrunk while the list still has the old count, until ShowRows is called.
    if (item.iItem < 0 || item.iItem >= table_.ShownCount()) return;
    // The copy below cuts the text to the buffer, NUL included: room for 260 leaves 259
    // characters.
    const std::wstring text = WidenUtf8(table_.Cell(item.iItem, ColumnAt(item.iSubItem)));
    ::lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
}

// The tooltip reads the text through a pointer after this returns, so it is kept in a member and
// not in a local. With no row under the pointer it is empty, and no tip appears.
void TMemberList::FillTip(NMTTDISPINFOW& info) {
    tipText_.clear();
    if (tipRow_ >= 0 && tipRow_ < table_.ShownCount())
        tipText_ = WidenUtf8(WithCrLf(table_.Tip(tipRow_)));
    info.lpszText = tipText_.data();
    info.szText[0] = L'\0';
    info.hinst = nullptr;
}

void TMemberList::PointerAt(POINT client) {
    LVHITTESTINFO hit{};
    hit.pt = client;
    auto row = static_cast<std::int32_t>(
        ::SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!(hit.flags & LVHT_ONITEM)) row = -1;
    // Without this, every small move within a row would take the tip down again.
    if (row == tipRow_) return;
    tipRow_ = row;
    ::SendMessageW(tip_, TTM_POP, 0, 0);  // the next one asks for the new row's text
}

// `self` is the pointer handed over when the subclass was set. The move is only observed: each
// message goes on to the list, whose own handling is unchanged. Coordinates pass through short to
// keep negative ones negative.
LRESULT CALLBACK TMemberList::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self) {
    if (message == WM_MOUSEMOVE)
        reinterpret_cast<TMemberList*>(self)->PointerAt(
            POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kelvorn_ui
