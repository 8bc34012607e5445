// The list command's table: one row per entry in table order, with the member's unpacked
// length (JFLFile::ListJFLEntries decodes them; nothing is written).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "EntryReading.h"

namespace kelvorn_cli {

// Header, one aligned line per row, then the total line. Names show as the engine shows them
// (ShowJFLName: what is not text as escapes), so every entry stays on one line.
void PrintListing(const std::vector<JFLFile::TJFLListedEntry>& rows, std::FILE* out);

}  // namespace kelvorn_cli
