// The list command's table: one row per entry in table order, with the member's unpacked
// length (JFLFile::ListJFLEntries decodes them; nothing is written).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "jfl/EntryReading.h"

namespace kelvorn_cli {

// Header, one aligned line per row, then the total line. Names are printed as they are (what a
// terminal prints is bytes), except that what a terminal would act on shows as escapes
// (Printable), so every entry stays on one line.
void PrintListing(const std::vector<JFLFile::TJFLListedEntry>& rows, std::FILE* out);

}  // namespace kelvorn_cli
