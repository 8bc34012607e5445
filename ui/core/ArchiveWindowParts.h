// What the archive window's files share: how the window shows paths, and the options an edit
// encodes with. The window's own; no view includes it.
#pragma once

#include "HistoryListing.h"
#include "WindowPaths.h"
#include "jfl/Reporting.h"

namespace kelvorn_ui {

// The compression an edit encodes new members with, as the options state said when it started.
class TFixedOptions final : public JFLFile::TJFLOptions {
  public:
    explicit TFixedOptions(const JFLFile::TJFLOptions& o)
        : rle_(o.RLECompression()), bitmapsOnly_(o.CompressOnlyBitmaps()) {}
    bool RLECompression() const override { return rle_; }
    bool CompressOnlyBitmaps() const override { return bitmapsOnly_; }
    bool GenerateDescription() const override { return false; }
    std::string DescriptionPath() const override { return ""; }

  private:
    bool rle_, bitmapsOnly_;
};

// The Undo and Redo items for the archive at `path` as its history stands (read on the worker).
THistoryItems ReadHistoryItems(const std::string& path);

}  // namespace kelvorn_ui
