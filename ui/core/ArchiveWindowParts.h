// What the archive window's files share: how the window shows paths, the members it acts on by
// key, and the options an edit encodes with. The window's own; no view includes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveRows.h"
#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace kelvorn_ui {

// The window's paths are UTF-8 text (on systems whose paths are bytes, the bytes themselves).
std::string ShownPath(const std::string& path);
// The archive's file name as the caption and the questions show it.
std::string ArchiveName(const std::string& path);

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

// The entries of `archive` that the keys name, in table order. Raises EJFLError naming a key
// the archive no longer holds (the file changed since it was shown).
std::vector<std::int32_t> Resolve(const JFLFile::TJFLArchive& archive,
                                  const std::vector<TMemberKey>& keys);
// The keys of the entries of a table.
std::vector<TMemberKey> KeysOf(const JFLFile::TJFLFileEntries& table,
                               const std::vector<std::int32_t>& entries);

}  // namespace kelvorn_ui
