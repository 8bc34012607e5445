/*
 * Runs a modal dialog by hand instead of through DialogBox. AskFindInMembers builds the window,
 * fills it from the request, disables the owner and pumps messages itself until the window
 * procedure raises a flag. The two share a TFindState on the caller's stack, whose address travels
 * as the creation parameter. The procedure only records the decision, and the window stays up
 * until its controls have been read. The request is written back only when Find was chosen, so a
 * cancel leaves it as it was.
 */
#include "FindDialog.h"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

#include "ArchiveMenus.h"
#include "FormSupport.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

constexpr wchar_t kClassName[] = L"KelvornFindDialog";
constexpr int kFirstId = 100;
constexpr SIZE kSize{380, 150};

// The dialog between its creation and its end.
struct TFindState {
    HWND Window = nullptr;
    HWND What = nullptr, AsText = nullptr, CodePage = nullptr, AsHex = nullptr;
    bool Done = false, Chosen = false;
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = FormOf<TFindState>(window, message, lParam);
    if (state && message == WM_COMMAND) {
        const WORD id = LOWORD(wParam);
        // Return and Escape arrive here too, because IsDialogMessageW turns them into IDOK and
        // IDCANCEL. Nothing is destroyed at this point, since AskFindInMembers still has to read
        // the controls.
        if (id == IDOK || id == IDCANCEL) {
            state->Chosen = id == IDOK;
            state->Done = true;
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED)  // a text has a code page, bytes none
            ::EnableWindow(state->CodePage,
                           ::SendMessageW(state->AsText, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return 0;
    }
    if (state && message == WM_CLOSE) {
        // Chosen stays false, so the close box counts as a cancel.
        state->Done = true;
        return 0;
    }
    return ::DefDlgProcW(window, message, wParam, lParam);
}

}  // namespace

bool AskFindInMembers(HWND owner, TFindRequest& request) {
    // The initializer of a function-local static runs once, so later calls reuse the class already
    // registered.
    static const bool registered = [] {
        RegisterDialogClass(kClassName, &Procedure);
        return true;
    }();
    (void)registered;

    // Must outlive the window, whose user data points to it; the window is destroyed before this
    // function returns.
    TFindState state;
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, kSize.cx, kSize.cy};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    RECT over{};
    ::GetWindowRect(owner, &over);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred over the owner: with the owner from x = 100 to 1100 and a width of 400, the left
    // edge is 100 + (1000 - 400) / 2 = 400.
    state.Window = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName,
                                     WidenUtf8(kFindDialog.Title).c_str(), style,
                                     over.left + (over.right - over.left - width) / 2,
                                     over.top + (over.bottom - over.top - height) / 2, width,
                                     height, owner, nullptr, ::GetModuleHandleW(nullptr), &state);
    // Named variables, because the table below keeps bare pointers into these strings until
    // CreateControls has used them.
    const std::wstring whatLabel = WidenUtf8(kFindDialog.What);
    const std::wstring asText = WidenUtf8(kFindDialog.AsText);
    const std::wstring asHex = WidenUtf8(kFindDialog.AsHex);
    // WS_GROUP on the first radio button opens a group that runs on through the combo box to the
    // second one, so checking either clears the other. The combo box's height of 240 includes its
    // dropped-down list.
    const TControl design[] = {
        {WC_STATICW, whatLabel.c_str(), WS_VISIBLE | SS_LEFT, 10, 14, 50, 18},
        {WC_EDITW, L"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 64, 11, 306, 22},
        {WC_BUTTONW, asText.c_str(), WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10,
         46, 180, 20},
        {WC_COMBOBOXW, L"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 196, 44, 174,
         240},
        {WC_BUTTONW, asHex.c_str(), WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 76, 360, 20},
    };
    // Handles come back in table order, so the indexes below must follow any change to the table.
    // The ids run from 100 to 104, clear of IDOK and IDCANCEL.
    const std::vector<HWND> c = CreateControls(state.Window, design, std::size(design), kFirstId);
    state.What = c[1];
    state.AsText = c[2];
    state.CodePage = c[3];
    state.AsHex = c[4];
    // The buttons are not in the table because they need the fixed ids IDOK and IDCANCEL rather
    // than consecutive ones. Being created last, they also come last in the tab order.
    const auto button = [&](const char* text, int id, int left, DWORD kind) {
        HWND b = ::CreateWindowExW(0, WC_BUTTONW, WidenUtf8(text).c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, left, 112, 84, 26,
                                   state.Window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
    };
    button(kFindDialog.Find, IDOK, 196, BS_DEFPUSHBUTTON);
    button(kFindDialog.Cancel, IDCANCEL, 286, BS_PUSHBUTTON);

    SetControlTextUtf8(state.What, request.Text);
    ::SendMessageW(state.What, EM_SETSEL, 0, -1);
    // The code pages a text can be written in: UTF-8 (the text as typed) first.
    const std::string wanted = request.CodePage.empty() ? "UTF-8" : request.CodePage;
    // The index counts only the entries added, which keeps the combo box and `pages` in step: from
    // "", A, B the positions are A = 0 and B = 1. A wanted page that is not in the list leaves the
    // first one chosen.
    int chosen = 0, index = 0;
    std::vector<std::string> pages;
    for (const std::string& encoding : NameEncodingChoices()) {
        if (encoding.empty()) continue;
        ::SendMessageW(state.CodePage, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(WidenUtf8(encoding).c_str()));
        if (encoding == wanted) chosen = index;
        pages.push_back(encoding);
        ++index;
    }
    ::SendMessageW(state.CodePage, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    ::SendMessageW(request.Hex ? state.AsHex : state.AsText, BM_SETCHECK, BST_CHECKED, 0);
    ::EnableWindow(state.CodePage, !request.Hex);

    ::EnableWindow(owner, FALSE);
    ::ShowWindow(state.Window, SW_SHOW);
    ::SetFocus(state.What);
    MSG message{};
    BOOL got = TRUE;
    // Done is tested first, so no further message is waited for once the user has decided.
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop with Chosen still
    // false.
    while (!state.Done && (got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (!::IsDialogMessageW(state.Window, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop
    if (state.Chosen) {
        request.Text = ControlTextUtf8(state.What);
        request.Hex = ::SendMessageW(state.AsHex, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // CB_GETCURSEL gives -1 when nothing is selected; the range check turns that into UTF-8.
        const auto page = ::SendMessageW(state.CodePage, CB_GETCURSEL, 0, 0);
        const std::string encoding = page >= 0 && static_cast<std::size_t>(page) < pages.size()
                                         ? pages[static_cast<std::size_t>(page)]
                                         : "UTF-8";
        // UTF-8 is stored as an empty string, the reverse of how `wanted` was derived above.
        request.CodePage = encoding == "UTF-8" ? "" : encoding;
    }
    ::EnableWindow(owner, TRUE);
    ::DestroyWindow(state.Window);
    ::SetActiveWindow(owner);
    return state.Chosen;
}

}  // namespace kelvorn_ui
