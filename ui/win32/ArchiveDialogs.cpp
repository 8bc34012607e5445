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

// Button ids clear of IDOK, IDCANCEL and the rest, which the task dialog gives meanings of
// their own: answer k is button kFirstButton + k.
constexpr int kFirstButton = 100;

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
    for (std::size_t k = 0; k < answers.size(); ++k)
        buttons.push_back({kFirstButton + static_cast<int>(k), ButtonText(answers[k])});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = ApplicationTitle().c_str();
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = kFirstButton;
    int chosen = IDCANCEL;
    if (FAILED(::TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) chosen = IDCANCEL;
    const int k = chosen - kFirstButton;
    if (k >= 0 && static_cast<std::size_t>(k) < answers.size())
        return answers[static_cast<std::size_t>(k)];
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
