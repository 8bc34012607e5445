// list --json: the listing as one JSON document, for programs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "jfl/EntryReading.h"

namespace kelvorn_cli {

// {"archive": path, "names": the encoding `names` or null, "count": n, "entries": [{"index",
// "name", "name_hex", "offset", "size", "length", "damage"}, ...]}, indented, ASCII only. A
// name is its text as the engine shows names (ShowJFLName: a byte that is not text as "\xe9"),
// and "name_hex" always holds the stored bytes exactly (upper-case hex digits). "damage" is
// null, or what is wrong.
void PrintJsonListing(const std::string& archive, const std::string& names,
                      const std::vector<JFLFile::TJFLListedEntry>& rows, std::FILE* out);

}  // namespace kelvorn_cli
