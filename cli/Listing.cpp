/*
 * Prints the entries as an aligned table in two passes. The first turns the header, every row and
 * the total into text cells; the second prints them once the widest cell of each column is known,
 * so nothing appears before all rows are formatted.
 */
#include "Listing.h"

#include <algorithm>

#include "Messages.h"
#include "TextTable.h"
#include "jfl/Text.h"
#include "jfl/Utf8.h"

namespace kelvorn_cli {

namespace {

constexpr const char* kEndedEarlyMark = "  data ends early";
constexpr const char* kGap = "  ";

// Pads by byte count, which equals the columns only for ASCII. It is used for numbers and fixed
// headings, not for names.
void PutRight(std::FILE* out, const std::string& s, std::size_t width) {
    for (std::size_t w = s.size(); w < width; ++w) std::fputc(' ', out);
    std::fwrite(s.data(), 1, s.size(), out);
}

// Pads by DisplayWidth, because a name in UTF-8 can have more bytes than columns and would
// otherwise get too few spaces.
void PutLeft(std::FILE* out, const std::string& s, std::size_t width) {
    std::fwrite(s.data(), 1, s.size(), out);
    for (std::size_t w = DisplayWidth(s); w < width; ++w) std::fputc(' ', out);
}

}  // namespace

void PrintListing(const std::vector<JFLFile::TJFLListedEntry>& rows, std::FILE* out) {
    using JFLFile::Concat;
    struct TCells {
        std::string Index, Name, Offset, Size, Length;
        bool EndedEarly;
    };
    std::vector<TCells> cells;
    cells.reserve(rows.size() + 2);
    cells.push_back({"Index", "Name", "Offset", "Size", "Length", false});
    std::int64_t total = 0;
    for (const JFLFile::TJFLListedEntry& r : rows) {
        // The name is escaped before it is measured: a byte 0x1B becomes the four characters
        // "\x1b", and the column has to be wide enough for those.
        cells.push_back({Concat("#", r.Index), Printable(r.Name), Concat(r.Offset), Concat(r.Size),
                         Concat(r.Length), r.EndedEarly});
        total += r.Length;
    }
    cells.push_back({"Total", Concat(rows.size(), rows.size() == 1 ? " entry" : " entries"), "", "",
                     Concat(total), false});

    std::size_t wIndex = 0, wName = 0, wOffset = 0, wSize = 0, wLength = 0;
    for (const TCells& c : cells) {
        wIndex = std::max(wIndex, c.Index.size());
        wName = std::max(wName, DisplayWidth(c.Name));
        wOffset = std::max(wOffset, c.Offset.size());
        wSize = std::max(wSize, c.Size.size());
        wLength = std::max(wLength, c.Length.size());
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TCells& c = cells[i];
        // With no rows there are still two cells, the header at 0 and the footer at 1.
        const bool header = i == 0, footer = i + 1 == cells.size();
        // The words "Index" and "Total" start at the left edge while the numbers line up on the
        // right: in a column five wide, "#7" gets three spaces before it.
        if (header || footer)
            PutLeft(out, c.Index, wIndex);
        else
            PutRight(out, c.Index, wIndex);
        std::fputs(kGap, out);
        PutLeft(out, c.Name, wName);
        std::fputs(kGap, out);
        PutRight(out, c.Offset, wOffset);
        std::fputs(kGap, out);
        PutRight(out, c.Size, wSize);
        std::fputs(kGap, out);
        PutRight(out, c.Length, wLength);
        if (c.EndedEarly) std::fputs(kEndedEarlyMark, out);
        std::fputc('\n', out);
    }
}

}  // namespace kelvorn_cli
