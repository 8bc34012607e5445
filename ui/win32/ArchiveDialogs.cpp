/*
 * Runs the pickers and message boxes of the archive and folder windows, widening UTF-8 text for
 * Windows and narrowing chosen paths on the way back. A picker writes its output only after a
 * choice, so cancelling leaves the caller's value as it was. The question box turns answers into
 * button ids and finds the pressed answer again through the same mapping.
 */
#include "ArchiveDialogs.h"

#include <commctrl.h>

#include <initializer_list>
#include <utility>

#include "Dialogs.h"
#include "ProgramResources.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

// A file picker's filter: each name and pattern ended by a NUL, the list by a second one.
std::wstring Filter(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::wstring filter;
    for (const auto& [name, pattern] : entries) {
        // The NUL has to be appended as a character of its own to become part of the string. The
        // one that ends the whole list is the terminator behind c_str(): a name A with the pattern
        // *.* is read as A, NUL, *.*, NUL, NUL.
        filter += WidenUtf8(name) + L'\0';
        filter += WidenUtf8(pattern) + L'\0';
    }
    return filter;
}

const std::wstring& ArchivesFilter() {
    static const std::wstring filter =
        Filter({{kArchivesFilterName, kArchivesPattern}, {kAllFilesFilterName, "*.*"}});
    return filter;
}

const std::wstring& AllFilesFilter() {
    static const std::wstring filter = Filter({{kAllFilesFilterName, "*.*"}});
    return filter;
}

std::wstring Title(TArchivePicker picker) {
    return WidenUtf8(PickerTitle(picker));
}

bool PickOne(HWND owner, TArchivePicker picker, const std::wstring& filter, std::string& path) {
    std::vector<std::wstring> chosen;
    // front() below needs an element, so a true result here has to come with at least one path.
    if (!RunFilePicker(owner, Title(picker).c_str(), filter.c_str(), false, false, chosen))
        return false;
    path = NarrowUtf8(chosen.front());
    return true;
}

// The buttons' ids: Windows' own for Yes, No and Cancel (Escape gives IDCANCEL), and ids clear
// of those for the rest.
int ButtonId(TAnswer answer) {
    // The ids must differ from each other, since AskWithButtons finds the answer by comparing
    // them.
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
    if (!RunFolderPicker(owner, Title(TArchivePicker::ExtractFolder).c_str(), folder)) return false;
    path = NarrowUtf8(folder);
    return true;
}

bool PickGameFolder(HWND owner, std::string& path) {
    std::wstring folder;
    if (!RunFolderPicker(owner, Title(TArchivePicker::GameFolder).c_str(), folder)) return false;
    path = NarrowUtf8(folder);
    return true;
}

bool PickArchiveFile(HWND owner, std::string& path) {
    return PickOne(owner, TArchivePicker::OpenArchive, ArchivesFilter(), path);
}

bool PickFilesToAdd(HWND owner, std::vector<std::string>& paths) {
    std::vector<std::wstring> chosen;
    if (!RunFilePicker(owner, Title(TArchivePicker::AddFiles).c_str(), AllFilesFilter().c_str(),
                       false, true, chosen))
        return false;
    // Cleared only now, so a cancelled picker keeps the caller's earlier list.
    paths.clear();
    for (const std::wstring& p : chosen) paths.push_back(NarrowUtf8(p));
    return true;
}

bool PickReplacementFile(HWND owner, std::string& path) {
    return PickOne(owner, TArchivePicker::Replacement, AllFilesFilter(), path);
}

bool ShowErrorBoxUtf8(HWND owner, const std::string& text) {
    return ShowErrorBoxText(owner, WidenUtf8(text));
}

TAnswer AskWithButtons(HWND owner, const std::string& text, const std::vector<TAnswer>& answers) {
    const std::wstring content = WidenUtf8(text);
    std::vector<std::wstring> labels;
    // All labels are stored before any pointer to them is taken: a later push_back could move the
    // strings and leave the buttons pointing at freed text.
    for (const TAnswer a : answers) labels.push_back(WidenUtf8(AnswerLabel(a)));
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < answers.size(); ++i)
        buttons.push_back({ButtonId(answers[i]), labels[i].c_str()});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // The cancellation flag makes Escape and the close box work even when no Cancel button is
    // among the answers.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = ApplicationTitle().c_str();
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = buttons.empty() ? 0 : buttons.front().nButtonID;
    config.pfCallback = &CentreOverOwner;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(owner);
    // Starting from IDCANCEL, and returning to it on failure, treats a dialog that could not be
    // shown like one that was dismissed. With the answers Yes and No, IDCANCEL matches neither
    // button and no Cancel is offered, so the result is No.
    int chosen = IDCANCEL;
    if (FAILED(::TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) chosen = IDCANCEL;
    for (const TAnswer a : answers)
        if (ButtonId(a) == chosen) return a;
    // Closed without a button (the close box, or Escape with no Cancel offered).
    for (const TAnswer a : answers)
        if (a == TAnswer::Cancel) return a;
    return TAnswer::No;
}

void ShowRefusalBox(HWND owner, const std::string& text) {
    ::MessageBoxW(owner, WidenUtf8(text).c_str(), ApplicationTitle().c_str(),
                  MB_OK | MB_ICONWARNING);
}

void ShowAboutBox(HWND owner, const TAboutText& about) {
    // Both strings are named locals because the box structure holds only pointers to their text,
    // which must last until the box closes.
    const std::wstring text = WidenUtf8(about.Heading + "\n\n" + about.Text);
    const std::wstring title = WidenUtf8(about.Title);
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof box;
    box.hwndOwner = owner;
    box.hInstance = ::GetModuleHandleW(nullptr);
    box.lpszText = text.c_str();
    box.lpszCaption = title.c_str();
    // MB_USERICON makes the box load its icon from the resources of the module in hInstance, which
    // is why both that field and lpszIcon are filled in.
    box.dwStyle = MB_OK | MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(KELVORN_ICON_RESOURCE);
    ::MessageBoxIndirectW(&box);
}

}  // namespace kelvorn_ui
