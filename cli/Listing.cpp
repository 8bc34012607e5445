#include "Listing.h"

#include <algorithm>

#include "JFLFile.h"
#include "LogLine.h"

namespace kelvorn_cli {

std::vector<TListRow> ReadListing() {
    using namespace JFLFile;
    std::vector<TListRow> rows;
    rows.reserve(JFLFileEntries.size());
    TFileStream& archive = *JFLFileStream;
    for (std::int32_t i = 0; i < TotalFiles; ++i) {
        const TJFLFileEntry& e = JFLFileEntries[static_cast<std::size_t>(i)];
        archive.Seek(e.Offset);
        const TDecodeResult r =
            DecodeChunks(archive, EndMark(e), [](const std::uint8_t*, std::size_t) {});
        rows.push_back(
            {i, ConvertJFLFileNameToString(e.Name), e.Offset, e.Size, r.Written, r.EndedEarly});
    }
    return rows;
}

std::string Printable(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

namespace {

constexpr const char* kEndedEarlyMark = "  data ends early";
constexpr const char* kGap = "  ";

// Columns on a terminal: UTF-8 text counts its characters, anything else its bytes.
std::size_t DisplayWidth(const std::string& s) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80           ? 1
                                : (c >> 5) == 0x6  ? 2
                                : (c >> 4) == 0xE  ? 3
                                : (c >> 3) == 0x1E ? 4
                                                   : 0;
        if (len == 0 || i + len > s.size()) return s.size();
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return s.size();
        i += len;
        ++width;
    }
    return width;
}

void PutRight(std::FILE* out, const std::string& s, std::size_t width) {
    for (std::size_t w = s.size(); w < width; ++w) std::fputc(' ', out);
    std::fwrite(s.data(), 1, s.size(), out);
}

void PutLeft(std::FILE* out, const std::string& s, std::size_t width) {
    std::fwrite(s.data(), 1, s.size(), out);
    for (std::size_t w = DisplayWidth(s); w < width; ++w) std::fputc(' ', out);
}

}  // namespace

void PrintListing(const std::vector<TListRow>& rows, std::FILE* out) {
    using JFLFile::Concat;
    struct TCells {
        std::string Index, Name, Offset, Size, Length;
        bool EndedEarly;
    };
    std::vector<TCells> cells;
    cells.reserve(rows.size() + 2);
    cells.push_back({"Index", "Name", "Offset", "Size", "Length", false});
    std::int64_t total = 0;
    for (const TListRow& r : rows) {
        cells.push_back({Concat(r.Index), Printable(r.Name), Concat(r.Offset), Concat(r.Size),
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
        const bool header = i == 0, footer = i + 1 == cells.size();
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
