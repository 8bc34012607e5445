#include "jfl/ArchiveDiff.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "LogLine.h"
#include "Platform.h"
#include "jfl/EntryReading.h"

namespace JFLFile {

namespace {

using K = TJFLDiffFinding;

// One of the two archives, open.
struct TArchive {
    TArchive(const std::string& path, const TJFLNames& names)
        : Stream((Archive.OpenForReading(path, names), Archive.Stream())),
          Entries(Archive.Entries()) {}
    TJFLArchive Archive;
    TFileStream& Stream;
    const TJFLFileEntries& Entries;
};

// The bytes an entry's Size says it stores.
std::int64_t StoredLength(const TJFLFileEntry& e) {
    return e.Offset < 0 ? 0 : std::max<std::int64_t>(0, static_cast<std::int64_t>(e.Size) + 1);
}

// Whether two entries store the same bytes: as many as their Sizes say, or as their files hold
// when both files end at the same place among them.
bool SameStoredBytes(TArchive& a, const TJFLFileEntry& ea, TArchive& b, const TJFLFileEntry& eb) {
    const std::int64_t length = StoredLength(ea);
    if (length != StoredLength(eb)) return false;
    constexpr std::size_t kPiece = 16 * 1024;
    std::uint8_t bytesA[kPiece], bytesB[kPiece];
    a.Stream.Seek(ea.Offset);
    b.Stream.Seek(eb.Offset);
    for (std::int64_t done = 0; done < length;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kPiece, length - done));
        const std::size_t got = a.Stream.Read(bytesA, n);
        if (b.Stream.Read(bytesB, n) != got || std::memcmp(bytesA, bytesB, got) != 0) return false;
        if (got < n) return true;
        done += static_cast<std::int64_t>(n);
    }
    return true;
}

struct TContentComparison {
    std::int64_t FirstDifference = -1;  // -1: the same content
    TDecodeResult A, B;
};

// Decodes both members side by side, a chunk of each at a time, to their ends.
TContentComparison CompareContent(TArchive& a, const TJFLFileEntry& ea, TArchive& b,
                                  const TJFLFileEntry& eb) {
    TJFLEntryDecoder decoderA(a.Stream, ea), decoderB(b.Stream, eb);
    const std::uint8_t *pa = nullptr, *pb = nullptr;
    std::size_t na = 0, nb = 0;
    std::int64_t at = 0;
    TContentComparison c;
    for (;;) {
        if (na == 0) decoderA.Next(pa, na);
        if (nb == 0) decoderB.Next(pb, nb);
        if (na == 0 || nb == 0) {
            if (na != nb) c.FirstDifference = at;  // one is the start of the other
            break;
        }
        const std::size_t n = std::min(na, nb);
        const auto same = static_cast<std::size_t>(std::mismatch(pa, pa + n, pb).first - pa);
        if (same < n) {
            c.FirstDifference = at + static_cast<std::int64_t>(same);
            break;
        }
        pa += n, pb += n, na -= n, nb -= n;
        at += static_cast<std::int64_t>(n);
    }
    while (decoderA.Next(pa, na)) {
    }
    while (decoderB.Next(pb, nb)) {
    }
    c.A = decoderA.Result();
    c.B = decoderB.Result();
    return c;
}

std::string Bytes(std::int64_t n) {
    return Concat(n, n == 1 ? " byte" : " bytes");
}

// Positions in `order` (distinct values) that lie on one longest increasing run through it:
// the members that kept their order.
std::vector<bool> KeptOrder(const std::vector<std::int32_t>& order) {
    std::vector<std::size_t> tails;  // tails[k]: where the best run of length k + 1 ends
    std::vector<std::ptrdiff_t> before(order.size(), -1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), order[i],
                             [&](std::size_t t, std::int32_t value) { return order[t] < value; });
        if (at != tails.begin()) before[i] = static_cast<std::ptrdiff_t>(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(order.size(), false);
    for (std::ptrdiff_t i = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back()); i >= 0;
         i = before[static_cast<std::size_t>(i)])
        kept[static_cast<std::size_t>(i)] = true;
    return kept;
}

}  // namespace

TJFLDiffResult DiffJFLArchives(const std::string& PathA, const std::string& PathB,
                               const TJFLNames& names) {
    TArchive a(PathA, names);
    // The same file under another name (a link to it, or the same path) cannot be opened a
    // second time while it is held, and holds no difference from itself.
    if (platform::SameFile(PathA, PathB)) {
        TJFLDiffResult same;
        same.EntriesA = same.EntriesB = same.InBoth = same.Same =
            static_cast<std::int32_t>(a.Entries.size());
        return same;
    }
    TArchive b(PathB, names);
    TJFLDiffResult result;
    result.EntriesA = static_cast<std::int32_t>(a.Entries.size());
    result.EntriesB = static_cast<std::int32_t>(b.Entries.size());

    // B's entries by stored name, each name's in table order.
    std::unordered_map<std::string, std::deque<std::int32_t>> inB;
    for (std::int32_t j = 0; j < result.EntriesB; ++j)
        inB[ConvertJFLFileNameToString(b.Entries[j].Name)].push_back(j);
    std::vector<std::int32_t> pairedWith(a.Entries.size(), -1);
    std::vector<bool> pairedB(b.Entries.size(), false);
    std::vector<std::int32_t> orderInB;  // B's entry of each pair, in A's order
    for (std::int32_t i = 0; i < result.EntriesA; ++i) {
        const auto found = inB.find(ConvertJFLFileNameToString(a.Entries[i].Name));
        if (found == inB.end() || found->second.empty()) continue;
        pairedWith[i] = found->second.front();
        pairedB[found->second.front()] = true;
        found->second.pop_front();
        orderInB.push_back(pairedWith[i]);
    }
    const std::vector<bool> kept = KeptOrder(orderInB);
    result.InBoth = static_cast<std::int32_t>(orderInB.size());

    std::size_t pair = 0;
    for (std::int32_t i = 0; i < result.EntriesA; ++i) {
        ThrowIfInterrupted();
        const TJFLFileEntry& ea = a.Entries[i];
        const std::string name = a.Archive.EntryName(i);
        const std::int32_t j = pairedWith[i];
        auto finding = [&](K::TKind kind, const std::string& text, std::int64_t at = 0) {
            result.Findings.push_back({kind, i, j, name, at, text});
        };
        if (j < 0) {
            finding(K::kOnlyInA, EntryLabel(i, name));
            continue;
        }
        const TJFLFileEntry& eb = b.Entries[j];
        const std::string label = Concat("\"", name, "\" (A entry ", i, ", B entry ", j, ")");
        const bool storedAlike = SameStoredBytes(a, ea, b, eb);
        // Bytes stored alike decode alike when their chunk stream ends where their Size says.
        bool same = false;
        if (storedAlike) {
            const TDecodeResult r =
                DecodeJFLEntry(a.Stream, ea, [](const std::uint8_t*, std::size_t) {});
            same = !r.EndedEarly && a.Stream.Position() == ea.Offset + StoredLength(ea);
        }
        if (!same) {
            const TContentComparison c = CompareContent(a, ea, b, eb);
            if (c.FirstDifference >= 0) {
                std::string text =
                    Concat(label, ": first difference at byte ", c.FirstDifference, " (A ",
                           Bytes(c.A.Written), ", B ", Bytes(c.B.Written), ")");
                if (c.A.EndedEarly) text += "; its data in A ends early";
                if (c.B.EndedEarly) text += "; its data in B ends early";
                finding(K::kDiffers, text, c.FirstDifference);
            } else {
                same = true;
                if (!storedAlike)
                    finding(K::kStoredDifferently,
                            Concat(label, ": the same ", Bytes(c.A.Written),
                                   ", stored in other chunks (A ", Bytes(StoredLength(ea)), ", B ",
                                   Bytes(StoredLength(eb)), ")"));
            }
        }
        if (same) ++result.Same;
        if (!kept[pair++]) finding(K::kMoved, label);
    }
    for (std::int32_t j = 0; j < result.EntriesB; ++j)
        if (!pairedB[j]) {
            const std::string name = b.Archive.EntryName(j);
            result.Findings.push_back({K::kOnlyInB, -1, j, name, 0, EntryLabel(j, name)});
        }
    return result;
}

}  // namespace JFLFile
