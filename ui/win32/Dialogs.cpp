/*
 * Runs the modal file and folder pickers, the error box and the message box. RunNativePicker picks
 * a title and filter for each kind and goes through the UTF-16 pickers, then narrows the chosen
 * path for its caller. The folder picker is a COM object, so the calling thread must have COM
 * initialised. Both error box functions end in one task dialog, which CentreOverOwner places when
 * it is created.
 */
#include "Dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "WindowText.h"

namespace kelvorn_ui {

namespace {

// Room for the longest path the file dialogs hand back.
constexpr DWORD kPathRoom = 32768;

// The chosen files of a picker's buffer: one full path, or with several files chosen the
// folder and then each name, every one ended by a NUL and the list by a second.
std::vector<std::wstring> ChosenFiles(const wchar_t* buffer) {
    std::vector<std::wstring> parts;
    // The step uses the part just added: its length plus its NUL. The parts "C:\a", "b.txt" and
    // "c.txt" become "C:\a\b.txt" and "C:\a\c.txt"; a single part is already a full path.
    for (const wchar_t* p = buffer; *p; p += parts.back().size() + 1) parts.emplace_back(p);
    if (parts.size() <= 1) return parts;
    std::wstring folder = parts.front();
    // A drive's root, such as "C:\", comes with its backslash already.
    if (folder.back() != L'\\') folder += L'\\';
    std::vector<std::wstring> files;
    for (std::size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
    return files;
}

// COM's reference counting, released at the end of the scope.
template <class T>
struct TComPtr {
    T* p = nullptr;
    ~TComPtr() {
        if (p) p->Release();
    }
    // Hands out the bare pointer for a call to fill in. Use it only while empty, since a reference
    // already held would be overwritten without a Release.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

bool RunFileDialog(HWND owner, const wchar_t* title, const wchar_t* filter, bool save,
                   std::string& path) {
    std::vector<std::wstring> chosen;
    if (!RunFilePicker(owner, title, filter, save, false, chosen)) return false;
    // RunFilePicker returns true only with at least one path, so there is a front.
    path = Narrow(chosen.front());
    return true;
}

}  // namespace

bool RunFilePicker(HWND owner, const wchar_t* title, const wchar_t* filter, bool save, bool many,
                   std::vector<std::wstring>& paths) {
    // Zeroed because the dialog reads the buffer as the file name to start with; an empty string
    // means none.
    std::vector<wchar_t> file(kPathRoom, L'\0');
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.hwndOwner = owner;
    o.lpstrFilter = filter;
    o.lpstrFile = file.data();
    o.nMaxFile = kPathRoom;
    o.lpstrTitle = title;
    // Resizable; no demand that the file exist, no prompt before replacing one, no default
    // extension; the process's working folder stays where it was.
    o.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // With OFN_EXPLORER set, several names come back separated by NULs, the form ChosenFiles
    // reads.
    if (many) o.Flags |= OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    const BOOL confirmed = save ? ::GetSaveFileNameW(&o) : ::GetOpenFileNameW(&o);
    // Also false when the dialog fails, for instance because the chosen names do not fit the
    // buffer.
    if (!confirmed) return false;
    paths = ChosenFiles(file.data());
    return !paths.empty();
}

bool RunFolderPicker(HWND owner, const wchar_t* title, std::wstring& path) {
    TComPtr<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog))))
        return false;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the options the dialog already has, so its defaults stay. FOS_FORCEFILESYSTEM
    // admits only items with a file system path, which SIGDN_FILESYSPATH asks for below.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    dialog->SetTitle(title);
    if (FAILED(dialog->Show(owner))) return false;  // cancelled
    TComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(&item))) return false;
    wchar_t* chosen = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &chosen))) return false;
    // Copied first, as the shell allocated the string and the caller must free it with
    // CoTaskMemFree.
    path = chosen;
    ::CoTaskMemFree(chosen);
    return true;
}

bool RunNativePicker(HWND owner, TPicker picker, std::string& path) {
    switch (picker) {
        case TPicker::SelectDirectory: {
            std::wstring folder;
            if (!RunFolderPicker(owner, L"Select directory of unpacked files", folder))
                return false;
            path = Narrow(folder);
            return true;
        }
        // A filter is pairs of label and pattern, each ended by a NUL, with one more NUL to end
        // the list; the literal's own terminator is that last one.
        case TPicker::OpenDialog:
            return RunFileDialog(owner, L"Select JFL filename", L"Zembrola JFL archives\0*.jfl\0",
                                 false, path);
        case TPicker::Savelog:
            return RunFileDialog(owner, L"Save file as", L"Log files\0*.log\0", true, path);
        case TPicker::descriptor_save:
            return RunFileDialog(owner, L"Save file as", nullptr, true, path);
    }
    return false;
}

bool ShowNativeErrorBox(HWND owner, const std::string& text) {
    return ShowErrorBoxText(owner, Widen(text));
}

bool ShowErrorBoxText(HWND owner, const std::wstring& content) {
    const TASKDIALOG_BUTTON buttons[] = {{IDOK, L"OK"}, {IDABORT, L"Abort"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Escape and the close box answer as OK does.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = ApplicationTitle().c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = content.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = IDOK;
    config.pfCallback = &CentreOverOwner;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(owner);
    // Stays IDOK if the task dialog cannot be shown, so a failure never counts as Abort.
    int chosen = IDOK;
    ::TaskDialogIndirect(&config, &chosen, nullptr, nullptr);
    return chosen == IDABORT;
}

HRESULT CALLBACK CentreOverOwner(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR owner) {
    const auto window = reinterpret_cast<HWND>(owner);
    // Without a visible owner there is nothing to centre over, and the system's placement stands.
    if (notification != TDN_CREATED || !window || !::IsWindowVisible(window)) return S_OK;
    RECT over, box, work;
    ::GetWindowRect(window, &over);
    ::GetWindowRect(dialog, &box);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    // An owner from 100 to 900 and a box 400 wide give (1000 - 400) / 2 = 300. The result is kept
    // inside the work area; a box larger than that sits at its left or top edge, and the inner max
    // keeps the clamp's bounds in order.
    const LONG left = std::clamp((over.left + over.right - width) / 2, work.left,
                                 std::max(work.left, work.right - width));
    const LONG top = std::clamp((over.top + over.bottom - height) / 2, work.top,
                                std::max(work.top, work.bottom - height));
    ::SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

void ShowNativeMessage(HWND owner, const std::string& text) {
    ::MessageBoxW(owner, Widen(text).c_str(), ApplicationTitle().c_str(), MB_OK);
}

}  // namespace kelvorn_ui
