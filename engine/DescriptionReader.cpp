/*
 * Turns a description file back into a list of entries, in file order. The reader cuts the file
 * into lines, whatever the size of its reads, and feeds them to a line parser that keeps the list
 * and the line count. An original filename opens a new entry, and the fields after it go to the
 * latest one, in any order.
 */
#include "DescriptionReader.h"

#include <charconv>
#include <string_view>

#include "LogLine.h"
#include "jfl/FileServices.h"

namespace JFLFile {

namespace {

constexpr std::string_view kOriginal = "Original filename:";
constexpr std::string_view kSuggested = "Suggested filename:";
constexpr std::string_view kOffset = "Offset:";
constexpr std::string_view kSize = "Size:";
constexpr std::string_view kHlam0 = "Hlam0:";
constexpr std::string_view kHlam1 = "Hlam1:";

class TLineParser {
  public:
    TLineParser(const std::string& path) : path_(path) {}

    void Parse(std::string_view line) {
        ++number_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('#')) return;
        // Labels must start the line exactly as spelled, case included. None is a prefix of
        // another, so the order of these tests is free.
        if (line.starts_with(kOriginal)) {
            entries_.push_back({});
            entries_.back().OriginalName = line.substr(kOriginal.size());
            entries_.back().Line = number_;
        } else if (line.starts_with(kSuggested)) {
            Current(kSuggested).SuggestedName = line.substr(kSuggested.size());
        } else if (line.starts_with(kOffset)) {
            Current(kOffset).Offset = Number(line, kOffset);
        } else if (line.starts_with(kSize)) {
            Current(kSize).Size = Number(line, kSize);
        } else if (line.starts_with(kHlam0)) {
            Current(kHlam0).Hlam0 = Number(line, kHlam0);
        } else if (line.starts_with(kHlam1)) {
            Current(kHlam1).Hlam1 = Number(line, kHlam1);
        }
    }

    // Moves the list out, so call it once, after the last line.
    std::vector<TJFLDescribedEntry> Take() { return std::move(entries_); }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw EJFLError(Concat("Description file \"", path_, "\", line ", number_, ": ", what));
    }
    TJFLDescribedEntry& Current(std::string_view label) {
        if (entries_.empty()) Fail(Concat("\"", label, "\" before any \"", kOriginal, "\""));
        return entries_.back();
    }
    // The whole rest of the line must be the number: "Size:-1" gives -1, while "Size: 12",
    // "Size:12x" and "Size:2147483648" are refused.
    std::int32_t Number(std::string_view line, std::string_view label) const {
        const std::string_view digits = line.substr(label.size());
        std::int32_t value = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            Fail(Concat("\"", label, "\" is not followed by a 32-bit whole number"));
        return value;
    }

    std::string path_;
    int number_ = 0;
    std::vector<TJFLDescribedEntry> entries_;
};

}  // namespace

std::vector<TJFLDescribedEntry> ReadJFLDescription(const std::string& Path) {
    TFileStream file(Path, TFileMode::OpenRead);
    TLineParser parser(Path);
    // Holds the start of a line whose end has not been read yet, so a line split between two reads
    // reaches the parser whole.
    std::string pending;
    char buf[64 * 1024];
    for (std::size_t n; (n = file.Read(buf, sizeof buf)) > 0;) {
        std::string_view chunk(buf, n);
        for (std::size_t nl; (nl = chunk.find('\n')) != std::string_view::npos;) {
            pending.append(chunk.substr(0, nl));
            parser.Parse(pending);
            pending.clear();
            chunk.remove_prefix(nl + 1);
        }
        pending.append(chunk);
    }
    // A last line without a newline is still parsed.
    if (!pending.empty()) parser.Parse(pending);
    return parser.Take();
}

}  // namespace JFLFile
