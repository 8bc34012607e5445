// listview-fixture: a window with a list view of known cells, for testing listview-rows.exe.
//
//   listview-fixture.exe [--rows N] [--virtual]
//
// The window is titled "List view fixture", 500x400 at 0,0. Its first list view (control id
// 100, report view) has the columns "#", "Name" and "Size"; row i (1 to N, 2000 by default)
// holds
//   i    "файл-i.txt" when i is odd, else "member-i.dat"    i * 37
// (the rows of qt-table-fixture). The list holds its items, or with --virtual it is an
// LVS_OWNERDATA list that makes each cell's text when the list asks for it. Below it a second
// list view (id 101) has the one column "Other" and the one row "other row". The program runs
// until the window is closed.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <string>

#include "ToolSupport.h"

namespace {

constexpr int kTableId = 100, kOtherId = 101;
const wchar_t* const kHeaders[] = {L"#", L"Name", L"Size"};

std::wstring Cell(int row, int column) {
    const int i = row + 1;
    switch (column) {
        case 0:
            return std::to_wstring(i);
        case 1:
            return (i % 2 ? L"файл-" : L"member-") + std::to_wstring(i) +
                   (i % 2 ? L".txt" : L".dat");
        default:
            return std::to_wstring(i * 37);
    }
}

HWND MakeList(HWND parent, int id, DWORD style, int top, int height) {
    return ::CreateWindowExW(
        0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | style, 0, top, 500,
        height, parent, reinterpret_cast<HMENU>(INT_PTR(id)), ::GetModuleHandleW(nullptr), nullptr);
}

void AddColumn(HWND list, int index, const wchar_t* name, int width) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<wchar_t*>(name);
    c.cx = width;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&c));
}

void SetCell(HWND list, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iItem = row;
    item.iSubItem = column;
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(list, column ? LVM_SETITEMTEXTW : LVM_INSERTITEMW, row,
                   reinterpret_cast<LPARAM>(&item));
}

void MakeLists(HWND window, int rows, bool isVirtual) {
    HWND table = MakeList(window, kTableId, isVirtual ? LVS_OWNERDATA : 0, 0, 340);
    for (int c = 0; c < 3; ++c) AddColumn(table, c, kHeaders[c], c == 1 ? 200 : 80);
    if (isVirtual) {
        ::SendMessageW(table, LVM_SETITEMCOUNT, rows, 0);
    } else {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c) SetCell(table, r, c, Cell(r, c));
    }
    HWND other = MakeList(window, kOtherId, 0, 340, 60);
    AddColumn(other, 0, L"Other", 200);
    SetCell(other, 0, 0, L"other row");
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NOTIFY) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(l);
        if (info->hdr.code == LVN_GETDISPINFOW && (info->item.mask & LVIF_TEXT)) {
            // As owners of long lists do: the text stays ours, the list copies it.
            static std::wstring text;
            text = Cell(info->item.iItem, info->item.iSubItem);
            info->item.pszText = text.data();
        }
        return 0;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ToolOptions options(argc, argv, {L"--rows"}, {L"--virtual"});
    const int rows = _wtoi(options.Value(L"--rows", L"2000").c_str());
    if (!options.Ok() || !options.Positional().empty() || rows < 0) {
        std::fputs("usage: listview-fixture.exe [--rows N] [--virtual]\n", stderr);
        return 2;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    HWND window = CreateToolWindow(L"ListViewFixture", L"List view fixture", {0, 0}, 500, 400,
                                   WindowProcedure, RGB(255, 255, 255));
    MakeLists(window, rows, options.Has(L"--virtual"));
    ::ShowWindow(window, SW_SHOW);
    return RunMessages();
}
