#include "ArchiveDialogs.h"

#include <commctrl.h>

#include "KelvornVersion.h"
#include "NativeDialogs.h"
#include "ProgramResources.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

constexpr wchar_t kArchives[] = L"Zembrola JFL archives\0*.jfl\0All files\0*.*\0";
constexpr wchar_t kAllFiles[] = L"All files\0*.*\0";

bool PickOne(HWND owner, const wchar_t* title, const wchar_t* filter, std::string& path) {
    std::vector<std::wstring> chosen;
    if (!RunFilePicker(owner, title, filter, false, false, chosen)) return false;
    path = NarrowUtf8(chosen.front());
    return true;
}

const wchar_t* ButtonText(TAnswer answer) {
    switch (answer) {
        case TAnswer::Yes:
            return L"Yes";
        case TAnswer::No:
            return L"No";
        case TAnswer::Cancel:
            return L"Cancel";
        case TAnswer::ReplaceThem:
            return L"Replace those members";
        case TAnswer::AddOnlyNew:
            return L"Add only the new ones";
    }
    return L"";
}

// The buttons' ids: Windows' own for Yes, No and Cancel (Escape gives IDCANCEL), and ids clear
// of those for the rest.
int ButtonId(TAnswer answer) {
    switch (answer) {
        case TAnswer::Yes:
            return IDYES;
        case TAnswer::No:
            return IDNO;
        case TAnswer::Cancel:
            return IDCANCEL;
        case TAnswer::ReplaceThem:
            return 100;
        case TAnswer::AddOnlyNew:
            return 101;
    }
    return 0;
}

}  // namespace

bool PickExtractFolder(HWND owner, std::string& path) {
    std::wstring folder;
    if (!RunFolderPicker(owner, L"Extract into folder", folder)) return false;
    path = NarrowUtf8(folder);
    return true;
}

bool PickArchiveFile(HWND owner, std::string& path) {
    return PickOne(owner, L"Open archive", kArchives, path);
}

bool PickFilesToAdd(HWND owner, std::vector<std::string>& paths) {
    std::vector<std::wstring> chosen;
    if (!RunFilePicker(owner, L"Add files", kAllFiles, false, true, chosen)) return false;
    paths.clear();
    for (const std::wstring& p : chosen) paths.push_back(NarrowUtf8(p));
    return true;
}

bool PickReplacementFile(HWND owner, std::string& path) {
    return PickOne(owner, L"Replace with file", kAllFiles, path);
}

bool ShowErrorBoxUtf8(HWND owner, const std::string& text) {
    return ShowErrorBoxText(owner, WidenUtf8(text));
}

TAnswer AskWithButtons(HWND owner, const std::string& text, const std::vector<TAnswer>& answers) {
    const std::wstring content = WidenUtf8(text);
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (const TAnswer a : answers) buttons.push_back({ButtonId(a), ButtonText(a)});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = ApplicationTitle().c_str();
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = buttons.empty() ? 0 : buttons.front().nButtonID;
    config.pfCallback = &CentreOverOwner;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(owner);
    int chosen = IDCANCEL;
    if (FAILED(::TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) chosen = IDCANCEL;
    for (const TAnswer a : answers)
        if (ButtonId(a) == chosen) return a;
    // Closed without a button (the close box, or Escape with no Cancel offered).
    for (const TAnswer a : answers)
        if (a == TAnswer::Cancel) return a;
    return TAnswer::No;
}

void ShowAboutBox(HWND owner) {
    const std::wstring text =
        WidenUtf8(KELVORN_PRODUCT_NAME " " KELVORN_VERSION
                                       "\n\nLooks inside, previews, extracts and edits the "
                                       "resource archives (.jfl) of the game Zembrola.");
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof box;
    box.hwndOwner = owner;
    box.hInstance = ::GetModuleHandleW(nullptr);
    box.lpszText = text.c_str();
    box.lpszCaption = L"About Kelvorn";
    box.dwStyle = MB_OK | MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(KELVORN_ICON_RESOURCE);
    ::MessageBoxIndirectW(&box);
}

}  // namespace kelvorn_ui
