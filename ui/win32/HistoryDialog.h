// Edit > History... on Win32: the archive's recorded changes in a list view
// (core/HistoryListing.h), newest first, and OK.
#pragma once

#include "HistoryListing.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

// Shows the listing over `owner` until OK (or Escape, or the close box).
void ShowHistoryDialog(HWND owner, const THistoryListing& listing);

}  // namespace kelvorn_ui
