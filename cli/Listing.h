// The list command's table: one row per entry in table order, with the member's unpacked
// length found by decoding it (nothing is written).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kelvorn_cli {

struct TListRow {
    std::int32_t Index = 0;
    std::string Name;
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
    std::int64_t Length = 0;  // bytes the member decodes to
    bool EndedEarly = false;  // its data ran out before its end mark
};

// The text with every control character shown as "?", so that it stays on one line.
std::string Printable(const std::string& text);

// Decodes every entry of the open archive and counts its bytes.
std::vector<TListRow> ReadListing();

// Header, one aligned line per row, then the total line. Names are printed as stored, except
// that control characters show as "?" so that every entry stays on one line.
void PrintListing(const std::vector<TListRow>& rows, std::FILE* out);

}  // namespace kelvorn_cli
