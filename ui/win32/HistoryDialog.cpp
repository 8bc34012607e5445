/*
 * Shows a listing in a read-only table and blocks until the user dismisses it. ShowHistoryDialog
 * creates the window, adds the columns and then the rows, disables the owner and runs its own
 * message loop. The window procedure ends that loop through the Done flag in a THistoryState on
 * the caller's stack. There is no result, so OK, Escape and the close box all do the same.
 */
#include "HistoryDialog.h"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

#include "FormSupport.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

constexpr wchar_t kClassName[] = L"KelvornHistoryDialog";
constexpr int kFirstId = 100;
constexpr SIZE kSize{640, 330};
// Their sum leaves room for the list's border and a vertical scroll bar.
constexpr int kColumnWidths[] = {130, 150, 265, 50};
// One loop indexes both arrays, so they must be equally long. The widths add up to 595 of the
// list's 620, leaving 25.
static_assert(std::size(kColumnWidths) == std::size(kHistoryColumns));

struct THistoryState {
    bool Done = false;
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = FormOf<THistoryState>(window, message, lParam);
    // The state is null for messages that come before WM_NCCREATE has stored it.
    if (state &&
        ((message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) ||
         message == WM_CLOSE)) {
        state->Done = true;
        return 0;
    }
    return ::DefDlgProcW(window, message, wParam, lParam);
}

// Column 0 inserts a new row and the other columns set text in an existing one, so a row's column
// 0 must be written first. The list needs no copy kept here: the message is sent, not posted, and
// `wide` lives until it returns.
void SetCell(HWND list, int row, int column, const std::string& text) {
    std::wstring wide = WidenUtf8(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = wide.data();
    ::SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW,
                   column == 0 ? 0 : static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void ShowHistoryDialog(HWND owner, const THistoryListing& listing) {
    static const bool registered = [] {
        RegisterDialogClass(kClassName, &Procedure);
        return true;
    }();
    (void)registered;

    // The window keeps a pointer to this object, so it must stay in scope until DestroyWindow
    // below.
    THistoryState state;
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, kSize.cx, kSize.cy};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    RECT over{};
    ::GetWindowRect(owner, &over);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HWND window = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName,
                                    WidenUtf8(listing.Title).c_str(), style,
                                    over.left + (over.right - over.left - width) / 2,
                                    over.top + (over.bottom - over.top - height) / 2, width, height,
                                    owner, nullptr, ::GetModuleHandleW(nullptr), &state);
    // Held in a variable because the table stores only a pointer to its characters.
    const std::wstring note = WidenUtf8(listing.Note);
    const TControl design[] = {
        {WC_STATICW, note.c_str(), WS_VISIBLE | SS_LEFT, 10, 10, 620, 36},
        {WC_LISTVIEWW, L"",
         WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 10,
         50, 620, 234},
    };
    // The note has id 100 and the list 101, neither of which the procedure reacts to.
    const std::vector<HWND> c = CreateControls(window, design, std::size(design), kFirstId);
    HWND list = c[1];
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // The columns come before the rows, as a cell's text belongs to a column that exists.
    for (std::size_t k = 0; k < std::size(kHistoryColumns); ++k) {
        std::wstring heading = WidenUtf8(kHistoryColumns[k]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = kColumnWidths[k];
        column.pszText = heading.data();
        ::SendMessageW(list, LVM_INSERTCOLUMNW, k, reinterpret_cast<LPARAM>(&column));
    }
    int row = 0;
    // The list has no sort style, so each row stays at the index it was inserted with and SetCell
    // can address it by that number.
    for (const THistoryRow& r : listing.Rows) {
        SetCell(list, row, 0, r.When);
        SetCell(list, row, 1, r.What);
        SetCell(list, row, 2, r.Members);
        SetCell(list, row, 3, r.Undone ? "Yes" : "");
        ++row;
    }
    // Made apart from the table to get the id IDOK, which the procedure waits for. Its right edge,
    // 546 + 84 = 630, lines up with the list's, 10 + 620.
    HWND ok = ::CreateWindowExW(0, WC_BUTTONW, L"OK",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 546, 294, 84,
                                26, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)),
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);

    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window, SW_SHOW);
    ::SetFocus(list);
    MSG message{};
    BOOL got = TRUE;
    // IsDialogMessageW handles Tab, Return and Escape for the dialog; what it declines is
    // dispatched normally, so other windows of this thread keep working.
    while (!state.Done && (got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (!::IsDialogMessageW(window, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // This loop has consumed WM_QUIT, so it is posted again or the outer loop would never see it.
    // The owner is then enabled before the dialog is destroyed, because Windows would otherwise
    // pass the activation to some other window.
    if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop
    ::EnableWindow(owner, TRUE);
    ::DestroyWindow(window);
    ::SetActiveWindow(owner);
}

}  // namespace kelvorn_ui
