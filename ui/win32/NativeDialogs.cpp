/*
 * Runs the system's own dialogs over an owner window and turns their answers into plain values.
 * RunNativePicker leads each picker to a file dialog or to the COM folder dialog, and all of them
 * answer alike: true with `path` set, or false with `path` untouched, whether the user cancelled
 * or the dialog failed. The error box answers true for Abort alone. The folder dialog needs COM
 * initialized on the calling thread.
 */
#include "NativeDialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <vector>

#include "WindowText.h"

namespace kelvorn_ui {

namespace {

// Room for the longest path the file dialogs hand back.
constexpr DWORD kPathRoom = 32768;

bool RunFileDialog(HWND owner, const wchar_t* title, const wchar_t* filter, bool save,
                   std::string& path) {
    // Zeroed because the dialog reads the buffer first: text in it would be the file name
    // suggested.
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
    const BOOL confirmed = save ? ::GetSaveFileNameW(&o) : ::GetOpenFileNameW(&o);
    if (!confirmed) return false;
    path = Narrow(file.data());
    return true;
}

// COM's reference counting, released at the end of the scope.
template <class T>
struct TComPtr {
    // Holds one reference and must not be copied, or both copies would release it.
    T* p = nullptr;
    ~TComPtr() {
        if (p) p->Release();
    }
    // For calls that write a pointer out. Use it while p is still null: a reference already held
    // would be overwritten and never released.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

bool RunFolderDialog(HWND owner, const wchar_t* title, std::string& path) {
    TComPtr<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog))))
        return false;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the options the dialog starts with, not put in their place. Forcing the file system
    // keeps out folders that have no path for GetDisplayName to return.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    dialog->SetTitle(title);
    if (FAILED(dialog->Show(owner))) return false;  // cancelled
    TComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(&item))) return false;
    wchar_t* chosen = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &chosen))) return false;
    // The string belongs to the COM allocator, so it is converted to a copy before it is freed.
    path = Narrow(chosen);
    ::CoTaskMemFree(chosen);
    return true;
}

}  // namespace

bool RunNativePicker(HWND owner, TPicker picker, std::string& path) {
    switch (picker) {
        case TPicker::SelectDirectory:
            return RunFolderDialog(owner, L"Select directory of unpacked files", path);
        case TPicker::OpenDialog:
            // A filter is pairs of label and pattern closed by an empty string; the literal's own
            // NUL is the second of the two that end it.
            return RunFileDialog(owner, L"Select JFL filename", L"Zembrola JFL archives\0*.jfl\0",
                                 false, path);
        case TPicker::Savelog:
            return RunFileDialog(owner, L"Save file as", L"Log files\0*.log\0", true, path);
        case TPicker::descriptor_save:
            // A null filter leaves the dialog without a list of file types.
            return RunFileDialog(owner, L"Save file as", nullptr, true, path);
    }
    return false;
}

bool ShowNativeErrorBox(HWND owner, const std::string& text) {
    const std::wstring content = Widen(text);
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
    // Starts as OK, so the answer is false unless the dialog puts Abort here; Escape gives
    // IDCANCEL, which counts as false too.
    int chosen = IDOK;
    ::TaskDialogIndirect(&config, &chosen, nullptr, nullptr);
    return chosen == IDABORT;
}

void ShowNativeMessage(HWND owner, const std::string& text) {
    ::MessageBoxW(owner, Widen(text).c_str(), ApplicationTitle().c_str(), MB_OK);
}

}  // namespace kelvorn_ui
