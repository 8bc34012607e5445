// One version of a file told as another version's ranges and bytes of its own: how the history
// gives an archive back. An edit makes version B of A by copying ranges of A and writing new
// bytes; turned around, A is B's copies of those ranges plus the bytes of A that B does not
// hold (the old count and table, the data of removed and replaced members, gaps, bytes after
// the last range), and only those cost room. Undoing writes A from B that way and keeps B the
// same way for a redo: one mechanism each way.
//
// A recipe's data file: "KVRD", its format (u32), the version's size and the source's size
// (i64 each), the pieces' count (u64), each piece (its length, and where in the source it
// starts or -1 for bytes of its own; i64 each), then the own bytes, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Checksum.h"
#include "jfl/FileServices.h"

namespace JFLFile {

// A range that one version took from another: Target[To, To + Length) is Source[From, ...).
struct TJFLCopiedRange {
    std::int64_t From = 0, To = 0, Length = 0;
    bool operator==(const TJFLCopiedRange&) const = default;
};

struct TJFLRecipePiece {
    std::int64_t Length = 0;
    std::int64_t From = -1;  // where in the source it starts; -1: bytes of its own
};

struct TJFLRecipe {
    std::int64_t Size = 0;                // of the version it makes
    std::int64_t SourceSize = 0;          // of the version it takes ranges from
    std::vector<TJFLRecipePiece> Pieces;  // in order; their lengths make Size

    // The bytes of its own it needs kept.
    std::int64_t OwnBytes() const;
    // Whether it takes nothing from the source: the version is kept whole.
    bool Whole() const;
    // The ranges it takes: From in the source, To in the version it makes.
    std::vector<TJFLCopiedRange> Copies() const;
    // The size of its data file.
    std::int64_t DataSize() const;
};

// The recipe that makes `source` (sourceSize bytes) again from `target` (targetSize bytes),
// given the ranges that target took from source (in any order; overlapping, repeated and
// adjacent ones allowed): source's bytes that some range covers come from target, the rest are
// its own. Ranges that lie outside either file are taken as not there.
TJFLRecipe InverseRecipe(std::vector<TJFLCopiedRange> copied, std::int64_t sourceSize,
                         std::int64_t targetSize);

// What a data file was written as: its size and checksum.
struct TJFLKeptFile {
    std::int64_t Size = 0;
    std::uint64_t Checksum = 0;
};

// Writes the recipe's data file at `path` (whole and flushed before it takes the name), the own
// bytes read from `version`, the version the recipe makes (still at hand).
TJFLKeptFile WriteRecipeData(const std::string& path, const TJFLRecipe& recipe,
                             TFileStream& version);
// Keeps the whole of `version` in a new file at `path` through the stream's buffer (whole and
// flushed before it takes the name).
TJFLKeptFile CopyWholeVersion(const std::string& path, TFileStream& version);

// Reads a recipe's head from its data file, `data` at its start, every byte read counted into
// `sum`; leaves `data` at the first own byte. Raises EJFLHistoryDamaged (naming `what`) for a
// head that no recipe has: pieces beyond the file, lengths that do not make the size.
TJFLRecipe ReadRecipeHead(TFileStream& data, TJFLChecksum& sum, const std::string& what);
// Writes the version the recipe makes into `out`: its pieces from `source`, its own bytes from
// `data` (after the head), which are counted into `sum`.
void BuildVersion(TFileStream& out, TFileStream& source, TFileStream& data,
                  const TJFLRecipe& recipe, TJFLChecksum& sum);
// Copies `length` bytes of `from` at `at` to `out`'s position, through `sum` when one is given,
// else through TRangeCopy as an edit copies what it keeps. Every range the history copies goes
// through here or through BuildVersion's TRangeCopy.
void CopyVersionRange(TFileStream& out, TFileStream& from, std::int64_t at, std::int64_t length,
                      TJFLChecksum* sum = nullptr);

}  // namespace JFLFile
