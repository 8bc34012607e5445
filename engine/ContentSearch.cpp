#include "ContentSearch.h"

#include <functional>

namespace JFLFile {

namespace {

// How common a byte is in what games store (text, bitmaps, sounds, level data): higher is
// more common. Only the order matters: the search scans for the needle's least common byte, so
// that it stops at few places that are no match.
int Commonness(std::uint8_t b) {
    if (b == 0x00) return 100;
    if (b == 0xFF) return 90;
    if (b == ' ') return 85;
    if (std::string_view("etaoinsrhl").find(static_cast<char>(b)) != std::string_view::npos)
        return 80;
    if (b >= 'a' && b <= 'z') return 70;
    if (b == '\n' || b == '\r' || b == '\t' || b == 0x01 || b == 0x02 || b == 0x80 || b == 0x7F ||
        b == 0xFE)
        return 60;
    if ((b >= '0' && b <= '9') || b == '.' || b == ',' || b == '_' || b == '/' || b == '-' ||
        b == '=' || b == '"' || b == ':')
        return 55;
    if (b >= 'A' && b <= 'Z') return 50;
    if (b < 0x20) return 45;          // small values, frequent in binary data
    if (b < 0x80) return 40;          // the rest of ASCII's punctuation
    return 30 - (b >= 0xC0 ? 0 : 1);  // bytes above ASCII: rarest
}

// After this many places where the rare byte stood but the needle did not, a scan that stops
// every few bytes costs more than skipping does.
constexpr std::size_t kFalseStarts = 32;
constexpr std::size_t kBytesPerFalseStart = 32;

}  // namespace

TJFLByteSearch::TJFLByteSearch(std::string needle) : needle_(std::move(needle)) {
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(needle_[i]); };
    for (std::size_t i = 1; i < needle_.size(); ++i)
        if (Commonness(at(i)) < Commonness(at(rare_))) rare_ = i;
    second_ = rare_ == 0 && needle_.size() > 1 ? 1 : 0;
    for (std::size_t i = 0; i < needle_.size(); ++i)
        if (i != rare_ && Commonness(at(i)) < Commonness(at(second_))) second_ = i;
}

std::size_t TJFLByteSearch::Find(const std::uint8_t* data, std::size_t n) const {
    const std::size_t m = needle_.size();
    if (m == 0 || n < m) return kNotFound;
    const auto* needle = reinterpret_cast<const std::uint8_t*>(needle_.data());
    const std::uint8_t rare = needle[rare_], second = needle[second_];
    const std::size_t last = n - m;  // the last place the needle can start
    std::size_t from = 0, falseStarts = 0;
    while (from <= last) {
        const void* hit = std::memchr(data + from + rare_, rare, last - from + 1);
        if (!hit) return kNotFound;
        const std::size_t start =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data) - rare_;
        if (data[start + second_] == second && std::memcmp(data + start, needle, m) == 0)
            return start;
        from = start + 1;
        if (++falseStarts > kFalseStarts && from < falseStarts * kBytesPerFalseStart)
            return Skipping(data, n, from);
    }
    return kNotFound;
}

std::size_t TJFLByteSearch::Skipping(const std::uint8_t* data, std::size_t n,
                                     std::size_t from) const {
    const auto* needle = reinterpret_cast<const std::uint8_t*>(needle_.data());
    const std::boyer_moore_horspool_searcher searcher(needle, needle + needle_.size());
    const std::uint8_t* end = data + n;
    const std::uint8_t* found = std::search(data + from, end, searcher);
    return found == end ? kNotFound : static_cast<std::size_t>(found - data);
}

TJFLMemberScan ScanJFLMember(TFileStream& archive, const TJFLFileEntry& entry,
                             const TJFLByteSearch* needle, std::vector<std::uint8_t>& work) {
    TJFLMemberScan scan;
    if (!needle) {
        const TDecodeResult r =
            DecodeJFLEntry(archive, entry, [](const std::uint8_t*, std::size_t) {});
        scan.Length = r.Written;
        scan.EndedEarly = r.EndedEarly;
        return scan;
    }
    const TDecodeResult r =
        DecodeJFLEntryInBlocks(archive, entry, work, needle->Size() - 1,
                               [&](const std::uint8_t* data, std::size_t n, std::int64_t offset) {
                                   const std::size_t at = needle->Find(data, n);
                                   if (at == TJFLByteSearch::kNotFound) return true;
                                   scan.FirstHit = offset + static_cast<std::int64_t>(at);
                                   return false;
                               });
    scan.Length = r.Written;
    scan.EndedEarly = r.EndedEarly;
    return scan;
}

}  // namespace JFLFile
