// The windows' dialogs and boxes on Win32, with UTF-8 text: the pickers of the archive window and
// the folder window, the error box, the archive window's questions as task dialogs, the refusal
// box and the About box, in the words both toolkits share (ViewRules.h).
#pragma once

#include <string>
#include <vector>

#include "ViewRules.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

// The pickers of TArchiveView: a folder to extract into, an archive to open, files to add, a file
// to replace a member with. True when the user chose.
bool PickExtractFolder(HWND owner, std::string& path);
bool PickArchiveFile(HWND owner, std::string& path);
bool PickFilesToAdd(HWND owner, std::vector<std::string>& paths);
bool PickReplacementFile(HWND owner, std::string& path);
// The folder window's: a game folder to open.
bool PickGameFolder(HWND owner, std::string& path);

// The error box of the main window (ShowNativeErrorBox) for UTF-8 text; true for Abort.
bool ShowErrorBoxUtf8(HWND owner, const std::string& text);

// A task dialog with the application's title, `text` and one button per answer, the first the
// default. Escape and the close box give Cancel when it is offered, else No.
TAnswer AskWithButtons(HWND owner, const std::string& text, const std::vector<TAnswer>& answers);

// The program's title, a warning icon, `text` and OK.
void ShowRefusalBox(HWND owner, const std::string& text);
// The program's icon, the heading and the words, and OK.
void ShowAboutBox(HWND owner, const TAboutText& about);

}  // namespace kelvorn_ui
