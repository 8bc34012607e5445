// The folder window's find dialog on Qt (Folder > Find in members...): what to find, as a text
// in a code page or as hex bytes, in the words both toolkits share (ViewRules.h: kFindDialog).
#pragma once

#include "FolderView.h"

class QWidget;

namespace kelvorn_ui {

// Shows the dialog over `owner`, filled from `request`; what the user asked in `request`. True
// for Find.
bool AskFindInMembers(QWidget* owner, TFindRequest& request);

}  // namespace kelvorn_ui
