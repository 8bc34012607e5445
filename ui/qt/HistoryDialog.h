// Edit > History... on Qt: the archive's recorded changes in a table (core/HistoryListing.h),
// newest first, and OK.
#pragma once

#include "HistoryListing.h"

class QWidget;

namespace kelvorn_ui {

// Shows the listing over `owner` until OK (or Escape).
void ShowHistoryDialog(QWidget* owner, const THistoryListing& listing);

}  // namespace kelvorn_ui
