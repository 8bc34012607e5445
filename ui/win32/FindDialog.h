// The folder window's find dialog on Win32 (Folder > Find in members...): what to find, as a
// text in a code page or as hex bytes, in the words both toolkits share (ViewRules.h:
// kFindDialog). A window of the dialog class, modal over its owner.
#pragma once

#include "FolderView.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

// Shows the dialog over `owner`, filled from `request`; what the user asked in `request`. True
// for Find (Return), false for Cancel (Escape, the close box).
bool AskFindInMembers(HWND owner, TFindRequest& request);

}  // namespace kelvorn_ui
