// Choosing members of an archive by name patterns.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "jfl/JFLArchive.h"

namespace JFLFile {

// Whether a member's name matches a pattern: "*" any run of characters (none included), "?"
// exactly one character, every other character itself. Letters compare as the system's file
// names do: case-blind on Windows, exactly elsewhere.
bool MatchesMemberPattern(std::string_view name, std::string_view pattern);
// The same for a name and a pattern already made as the file system tells names apart
// (FileNameKey), for a caller that matches many names against one pattern.
bool MatchesMemberPatternKey(std::string_view nameKey, std::string_view patternKey);

// The entries of the archive whose names (TJFLArchive::EntryName) match any of `patterns`, each
// once, in table order. The patterns that match no entry go to `unmatched`, in the order given.
std::vector<std::int32_t> FindJFLEntries(const TJFLArchive& archive, const TStringList& patterns,
                                         TStringList& unmatched);

}  // namespace JFLFile
