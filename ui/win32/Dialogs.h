// The dialogs and boxes of the Win32 windows: the file pickers, the error box and the
// engine's message box.
#pragma once

#include <string>
#include <vector>

#include "WindowLogic.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

// Runs the picker over `owner`: GetOpenFileName or GetSaveFileName for files, the folder
// picker (IFileOpenDialog) for SelectDirectory. Titles and filters as the design gives them.
bool RunNativePicker(HWND owner, TPicker picker, std::string& path);

// The error box: the application's title, the error icon, `text`, OK (the default, also on
// Escape) and Abort. Returns true for Abort.
bool ShowNativeErrorBox(HWND owner, const std::string& text);

// A modal box with the application's title, `text` and OK.
void ShowNativeMessage(HWND owner, const std::string& text);

// ---- The same in UTF-16, for windows whose text is not the ANSI code page's ----
// The file picker (GetOpenFileName or GetSaveFileName) with the pickers' options above; with
// `many`, one or more existing files. True when the user chose.
bool RunFilePicker(HWND owner, const wchar_t* title, const wchar_t* filter, bool save, bool many,
                   std::vector<std::wstring>& paths);
// The folder picker (IFileOpenDialog).
bool RunFolderPicker(HWND owner, const wchar_t* title, std::wstring& path);
bool ShowErrorBoxText(HWND owner, const std::wstring& text);

// A task dialog's callback (TASKDIALOGCONFIG::pfCallback, with the owner window as its
// lpCallbackData) that centres the dialog over its owner when it shows, as
// TDF_POSITION_RELATIVE_TO_WINDOW asks, also where the system's own placement does not.
HRESULT CALLBACK CentreOverOwner(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR owner);

}  // namespace kelvorn_ui
