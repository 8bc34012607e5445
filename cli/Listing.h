// The list command's table: one row per entry in table order, with the member's unpacked
// length (JFLFile::ListJFLEntries decodes them; nothing is written).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "EntryReading.h"

namespace kelvorn_cli {

// The text with every control character shown as "?", so that it stays on one line.
std::string Printable(const std::string& text);

// Header, one aligned line per row, then the total line. Names are printed as stored, except
// that control characters show as "?" so that every entry stays on one line.
void PrintListing(const std::vector<JFLFile::TJFLListedEntry>& rows, std::FILE* out);

}  // namespace kelvorn_cli
