// The windows' dialogs and boxes on Qt: the pickers of the archive window and the folder window,
// the archive window's questions, the refusal box and the About box, in the words both toolkits
// share (ViewRules.h).
#pragma once

#include <string>
#include <vector>

#include "ViewRules.h"

class QWidget;

namespace kelvorn_ui {

// The pickers, over `owner`; paths as the engine's text. True when the user chose.
bool PickExtractFolder(QWidget* owner, std::string& path);
bool PickArchiveFile(QWidget* owner, std::string& path);
bool PickFilesToAdd(QWidget* owner, std::vector<std::string>& paths);
bool PickReplacementFile(QWidget* owner, std::string& path);
bool PickGameFolder(QWidget* owner, std::string& path);

// A question with a button per answer (the first the default; Cancel, else No, on Escape).
TAnswer AskWithButtons(QWidget* owner, const std::string& text,
                       const std::vector<TAnswer>& answers);
// The program's title, a warning icon, `text` and OK.
void ShowRefusalBox(QWidget* owner, const std::string& text);
// The program's icon, the heading and the words, and OK.
void ShowAboutBox(QWidget* owner, const TAboutText& about);

}  // namespace kelvorn_ui
