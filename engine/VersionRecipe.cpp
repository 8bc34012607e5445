/*
 * Describes one version of a file as ranges of another plus bytes of its own, and stores and
 * rebuilds it from that. InverseRecipe turns an edit's copied ranges around, and WriteRecipeData
 * saves the result with the own bytes. To rebuild, ReadRecipeHead has to run first, as it leaves
 * the data file where BuildVersion starts reading. Both add to the same checksum in file order, so
 * together they cover the bytes WriteRecipeData summed.
 */
#include "VersionRecipe.h"

#include <algorithm>
#include <memory>

#include "HistoryCoding.h"
#include "RangeCopy.h"

namespace JFLFile {

namespace {

constexpr char kMagic[4] = {'K', 'V', 'R', 'D'};
constexpr std::uint32_t kFormat = 1;
// Magic, format, the two sizes and the piece count: 32 bytes.
constexpr std::int64_t kHeadSize = 4 + 4 + 8 + 8 + 8;
constexpr std::int64_t kPieceSize = 16;
// Own bytes pass through a buffer of at most this much (a piece's own length when shorter).
constexpr std::int64_t kPassSize = 256 * 1024;

// Joins a piece to the last one when both are own bytes or when it continues the same source
// range: 10 bytes from 0, then 5 from 10, become 15 from 0. Empty and negative lengths are
// dropped, which InverseRecipe relies on for gaps that are not there.
void Append(std::vector<TJFLRecipePiece>& pieces, std::int64_t length, std::int64_t from) {
    if (length <= 0) return;
    if (!pieces.empty()) {
        TJFLRecipePiece& last = pieces.back();
        const bool ownAfterOwn = from < 0 && last.From < 0;
        const bool copyGoesOn = from >= 0 && last.From >= 0 && last.From + last.Length == from;
        if (ownAfterOwn || copyGoesOn) {
            last.Length += length;
            return;
        }
    }
    pieces.push_back({length, from});
}

}  // namespace

std::int64_t TJFLRecipe::OwnBytes() const {
    std::int64_t own = 0;
    for (const TJFLRecipePiece& p : Pieces)
        if (p.From < 0) own += p.Length;
    return own;
}

// A recipe without pieces also counts as whole.
bool TJFLRecipe::Whole() const {
    return std::none_of(Pieces.begin(), Pieces.end(),
                        [](const TJFLRecipePiece& p) { return p.From >= 0; });
}

std::vector<TJFLCopiedRange> TJFLRecipe::Copies() const {
    std::vector<TJFLCopiedRange> copies;
    std::int64_t at = 0;
    for (const TJFLRecipePiece& p : Pieces) {
        if (p.From >= 0) copies.push_back({p.From, at, p.Length});
        at += p.Length;
    }
    return copies;
}

std::int64_t TJFLRecipe::DataSize() const {
    // Two pieces with 30 own bytes make 32 + 32 + 30 = 94.
    return kHeadSize + kPieceSize * static_cast<std::int64_t>(Pieces.size()) + OwnBytes();
}

// Sweeps the source from start to end, filling the gaps between ranges with own bytes. For a
// source of 100, ranges 10..30 (To 0) and 20..50 (To 50) give 10 own, 20 from 0, 20 from 60 and 50
// own.
TJFLRecipe InverseRecipe(std::vector<TJFLCopiedRange> copied, std::int64_t sourceSize,
                         std::int64_t targetSize) {
    std::erase_if(copied, [&](const TJFLCopiedRange& c) {
        // The limits are compared by subtracting the length, since adding it to From or To could
        // overflow.
        return c.Length <= 0 || c.From < 0 || c.To < 0 || c.From > sourceSize - c.Length ||
               c.To > targetSize - c.Length;
    });
    // The sweep needs ascending From; ordering ties by To makes the result independent of the
    // input order.
    std::sort(copied.begin(), copied.end(), [](const TJFLCopiedRange& a, const TJFLCopiedRange& b) {
        return a.From != b.From ? a.From < b.From : a.To < b.To;
    });
    TJFLRecipe recipe;
    // The roles swap: the edit's source is now the version being made.
    recipe.Size = sourceSize;
    recipe.SourceSize = targetSize;
    std::int64_t at = 0;  // what of the source is told so far
    for (const TJFLCopiedRange& c : copied) {
        const std::int64_t end = c.From + c.Length;
        if (end <= at) continue;  // told already, by a range before it
        Append(recipe.Pieces, c.From - at, -1);
        const std::int64_t start = std::max(at, c.From);
        // When the front of the range is already told, To moves forward by the same amount as
        // From.
        Append(recipe.Pieces, end - start, c.To + (start - c.From));
        at = end;
    }
    Append(recipe.Pieces, sourceSize - at, -1);
    return recipe;
}

// With a checksum the bytes have to pass through memory to be counted, so TRangeCopy is used only
// without one.
void CopyVersionRange(TFileStream& out, TFileStream& from, std::int64_t at, std::int64_t length,
                      TJFLChecksum* sum) {
    if (!sum) {
        TRangeCopy copy(out, from);
        copy.Add(at, length);
        copy.Flush();
        return;
    }
    const std::size_t pass = static_cast<std::size_t>(std::min(length, kPassSize));
    const auto buffer = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(pass, 1));
    from.Seek(at);
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(length, pass));
        const std::size_t got = from.Read(buffer.get(), want);
        if (got == 0) throw EReadError(from.Path());  // the file ends before the range
        sum->Add(buffer.get(), got);
        out.Write(buffer.get(), got);
        // A read may return less than asked for; the loop goes on with the rest.
        length -= static_cast<std::int64_t>(got);
    }
}

TJFLKeptFile WriteRecipeData(const std::string& path, const TJFLRecipe& recipe,
                             TFileStream& version) {
    THistoryWriter head;
    head.Bytes().append(kMagic, sizeof kMagic);
    head.U32(kFormat);
    head.I64(recipe.Size);
    head.I64(recipe.SourceSize);
    head.U64(recipe.Pieces.size());
    for (const TJFLRecipePiece& p : recipe.Pieces) {
        head.I64(p.Length);
        head.I64(p.From);
    }
    TJFLChecksum sum;
    sum.Add(head.Bytes().data(), head.Bytes().size());
    TFileStream out(path, TFileMode::Replace);
    out.Write(head.Bytes().data(), head.Bytes().size());
    std::int64_t at = 0;
    for (const TJFLRecipePiece& p : recipe.Pieces) {
        if (p.From < 0) CopyVersionRange(out, version, at, p.Length, &sum);
        // Copied pieces write nothing but still advance the position, because own bytes are read
        // from their place in the full version.
        at += p.Length;
    }
    const TJFLKeptFile kept{out.Size(), sum.Value()};
    out.Close();
    return kept;
}

// The file holds the version's bare bytes, without a recipe head, so its checksum is that of the
// version itself.
TJFLKeptFile CopyWholeVersion(const std::string& path, TFileStream& version) {
    TJFLChecksum sum;
    TFileStream out(path, TFileMode::Replace);
    CopyVersionRange(out, version, 0, version.Size(), &sum);
    const TJFLKeptFile kept{out.Size(), sum.Value()};
    out.Close();
    return kept;
}

TJFLRecipe ReadRecipeHead(TFileStream& data, TJFLChecksum& sum, const std::string& what) {
    std::string fixed(static_cast<std::size_t>(kHeadSize), '\0');
    data.Seek(0);
    // Shrunk to what was really read, so a short file is summed and checked without padding.
    fixed.resize(data.Read(fixed.data(), fixed.size()));
    sum.Add(fixed.data(), fixed.size());
    THistoryReader head(fixed, what);
    if (fixed.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
        head.Fail("it is no kept version");
    head.U32();  // the magic, read as a number
    if (head.U32() != kFormat) head.Fail("it is kept in a format this version does not read");
    TJFLRecipe recipe;
    recipe.Size = head.I64();
    recipe.SourceSize = head.I64();
    const std::uint64_t count = head.U64();
    // Bounds the count before the table is allocated: with 40 bytes after the head, at most 2
    // pieces are accepted.
    const std::int64_t room = data.Size() - kHeadSize;
    if (recipe.Size < 0 || recipe.SourceSize < 0 ||
        count > static_cast<std::uint64_t>(room / kPieceSize))
        head.Fail("its head is garbled");
    std::string table(static_cast<std::size_t>(count * kPieceSize), '\0');
    if (data.Read(table.data(), table.size()) != table.size()) head.Fail("it ends early");
    sum.Add(table.data(), table.size());
    THistoryReader pieces(table, what);
    std::int64_t total = 0, own = 0;
    recipe.Pieces.resize(static_cast<std::size_t>(count));
    for (TJFLRecipePiece& p : recipe.Pieces) {
        p.Length = pieces.I64();
        p.From = pieces.I64();
        // Each length is held against what remains of Size, so total cannot overflow. A piece
        // longer than the source makes the last limit negative and fails too.
        const bool fits = p.Length > 0 && p.Length <= recipe.Size - total &&
                          (p.From == -1 || (p.From >= 0 && p.From <= recipe.SourceSize - p.Length));
        if (!fits) pieces.Fail("a piece of it lies outside the versions");
        total += p.Length;
        if (p.From < 0) own += p.Length;
    }
    // The own bytes have to fill the file exactly after the table, so both missing and surplus
    // bytes are refused.
    if (total != recipe.Size || own != room - static_cast<std::int64_t>(table.size()))
        pieces.Fail("its pieces do not make its size");
    return recipe;
}

// Only own bytes go into the sum; ranges from the source are not counted.
void BuildVersion(TFileStream& out, TFileStream& source, TFileStream& data,
                  const TJFLRecipe& recipe, TJFLChecksum& sum) {
    // The source's ranges go as an edit's kept ranges go, so that undoing an edit copies as
    // the edit did.
    TRangeCopy fromSource(out, source);
    for (const TJFLRecipePiece& p : recipe.Pieces) {
        if (p.From >= 0) {
            fromSource.Add(p.From, p.Length);
        } else {
            // Ranges still pending have to reach out before own bytes are written, or the pieces
            // would land in the wrong order.
            fromSource.Flush();
            const std::int64_t at = data.Position();
            CopyVersionRange(out, data, at, p.Length, &sum);
            data.Seek(at + p.Length);
        }
    }
    // Writes the ranges added since the last own piece.
    fromSource.Flush();
}

}  // namespace JFLFile
