// The JFL archive format: its constants, its record types and the byte-level
// rules of the chunk encoding. Nothing here touches a file.
//
// Layout of a .jfl file (all integers little-endian, signed 32-bit):
//   0                 count N
//   4                 N entry records of kEntrySize bytes
//   4 + N*216         kGapSize zero bytes (written by the packer, never read)
//   9 + N*216         the members' chunk streams
// A member's chunk stream runs from its Offset through Offset + Size inclusive.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace JFLFile {

// ---- Constants of the format ----------------------------------------------------------------
inline constexpr int kCountSize = 4;           // the entry count at the head of the file
inline constexpr int kEntrySize = 216;         // one table record
inline constexpr int kNameSize = 200;          // the name field of a record
inline constexpr int kGapSize = 5;             // zero bytes between the table and the data
inline constexpr int kMaxBlockLen = 127;       // the packer's block: one literal chunk at most
inline constexpr int kBlockContentSize = 128;  // the block buffer handed to the compressor
inline constexpr int kRunBias = 3;  // a run chunk of length L repeats its value L + 3 times
inline constexpr int kMaxChunkOutput = 127 + kRunBias;       // 130: the most one chunk can yield
inline constexpr std::uint8_t kRunFlag = 0x80;               // bit 7 of a control byte: run chunk
inline constexpr std::uint8_t kLengthMask = 0x7F;            // bits 0 to 6: L
inline constexpr std::int64_t kMaxArchiveSize = 2147483647;  // Offset and Size are signed 32-bit

// Position of the first member's data in an archive of `count` entries.
constexpr std::int64_t DataStart(std::int64_t count) {
    return kCountSize + count * kEntrySize + kGapSize;
}

// The stored length of an n-byte member framed as plain literal chunks of kMaxBlockLen bytes.
constexpr std::int64_t PlainStoredLength(std::int64_t n) {
    return n + (n + kMaxBlockLen - 1) / kMaxBlockLen;
}

// ---- Records ---------------------------------------------------------------------------------
// A record in memory is the on-disk image itself, so the table is read and written as bytes.
static_assert(std::endian::native == std::endian::little,
              "entry records are stored as their in-memory image");

using TJFLFileName = std::array<char, kNameSize>;

struct TJFLFileEntry {
    std::int32_t Offset = 0;  // absolute position of the first byte of the chunk stream
    std::int32_t Hlam0 = 0;   // not interpreted; written as 0
    std::int32_t Size = 0;    // stored length minus one; -1 for an empty member
    std::int32_t Hlam1 = 0;   // not interpreted; written as 0
    TJFLFileName Name{};      // NUL-filled after a shorter name; no NUL at 200 characters
};
static_assert(sizeof(TJFLFileEntry) == kEntrySize, "a table record is 216 bytes");
static_assert(offsetof(TJFLFileEntry, Offset) == 0 && offsetof(TJFLFileEntry, Hlam0) == 4 &&
              offsetof(TJFLFileEntry, Size) == 8 && offsetof(TJFLFileEntry, Hlam1) == 12 &&
              offsetof(TJFLFileEntry, Name) == 16);

using TJFLFileEntries = std::vector<TJFLFileEntry>;

// The name as a string: the characters before the first NUL, or all 200 without one.
std::string ConvertJFLFileNameToString(TJFLFileName C);

// The name field for a name: cut to 200 characters, NUL-filled after a shorter one.
TJFLFileName MakeJFLFileName(std::string_view name);

// The end mark of an entry: Offset + Size formed as a signed 32-bit value, as the format's
// readers have always computed it. Decoding goes on while the position lies below it.
constexpr std::int64_t EndMark(const TJFLFileEntry& e) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(e.Offset) +
                                     static_cast<std::uint32_t>(e.Size));
}

// ---- The block buffer and the compressor's types -----------------------------------------
// 128 bytes indexed 1 to 128, as the compressor and its segment table count positions.
struct TJFLBlockContent {
    std::uint8_t Bytes[kBlockContentSize]{};
    std::uint8_t& operator[](int i) { return Bytes[i - 1]; }
    const std::uint8_t& operator[](int i) const { return Bytes[i - 1]; }
};

inline constexpr std::uint8_t kSegmentUnused = 0;
inline constexpr std::uint8_t kSegmentRun = 1;
inline constexpr std::uint8_t kSegmentNonRun = 2;

struct TJFLSegmentContent {
    std::uint8_t SegmentType = kSegmentUnused;  // kSegmentRun, kSegmentNonRun or unused
    std::uint8_t SegmentLen = 0;                // positions in the stretch
    TJFLBlockContent Segment;                   // position 1: the byte of the last position seen
};

// Describes one run found in a block: its value, where it starts and how long it is.
struct TJFRLESearch {
    std::uint8_t Repeating = 0;
    std::uint8_t Position = 0;
    std::uint8_t Number = 0;
};

// ---- The full block ------------------------------------------------------------------------
// Calls f(n) with the full block's length as a compile-time constant when n is one: an inlined
// copy of the packer's full block then becomes a few vector moves instead of a copy of varying
// length, which costs more than the rest of the block's framing.
template <class F>
inline void WithBlockLength(std::size_t n, F&& f) {
    if (n == static_cast<std::size_t>(kMaxBlockLen))
        f(std::integral_constant<std::size_t, kMaxBlockLen>{});
    else
        f(n);
}

// ---- Chunk encoding --------------------------------------------------------------------------
struct TChunkHeader {
    bool Run;    // run chunk: one value byte repeated Length + kRunBias times
    int Length;  // L, 0 to 127
};

constexpr TChunkHeader DecodeControlByte(std::uint8_t c) {
    return {(c & kRunFlag) != 0, c & kLengthMask};
}
constexpr std::uint8_t LiteralControlByte(int length) {
    return static_cast<std::uint8_t>(length);
}
constexpr std::uint8_t RunControlByte(int repeat) {
    return static_cast<std::uint8_t>(kRunFlag | (repeat - kRunBias));
}

// What decoding one member gave.
struct TDecodeResult {
    std::int64_t Written = 0;  // bytes of content delivered
    bool EndedEarly = false;   // the data ran out before the end mark
};

// Decodes the one chunk at `src`'s position, handing its output to `sink(const uint8_t*,
// size_t)` and counting it in `result`; `buf` is the work buffer for the chunks that do not lie
// in the source's own buffer. Returns false when the source ran dry (result.EndedEarly is then
// set), after handing over what it did read. Source as for DecodeChunks.
template <class Source, class Sink>
inline bool DecodeChunk(Source& src, std::uint8_t (&buf)[256], TDecodeResult& result, Sink&& sink) {
    std::uint8_t control;
    if (!src.ReadByte(control)) {
        result.EndedEarly = true;
        return false;
    }
    const TChunkHeader h = DecodeControlByte(control);
    std::size_t n;
    if constexpr (requires { src.ReadSpan(std::size_t{}); }) {
        if (!h.Run && h.Length > 0) {
            if (const std::uint8_t* bytes = src.ReadSpan(static_cast<std::size_t>(h.Length))) {
                WithBlockLength(static_cast<std::size_t>(h.Length),
                                [&](std::size_t len) { sink(bytes, len); });
                result.Written += h.Length;
                return true;
            }
        }
    }
    if (!h.Run) {
        n = src.Read(buf, static_cast<std::size_t>(h.Length));
        if (n < static_cast<std::size_t>(h.Length)) result.EndedEarly = true;
    } else {
        std::uint8_t value;
        if (!src.ReadByte(value)) {
            result.EndedEarly = true;
            return false;
        }
        n = static_cast<std::size_t>(h.Length + kRunBias);
        std::fill(buf, buf + n, value);
    }
    if (n > 0) sink(buf, n);
    result.Written += static_cast<std::int64_t>(n);
    return !result.EndedEarly;
}

// Decodes chunks from `src` while its position lies below `endMark`, handing each chunk's
// output to `sink(const uint8_t*, size_t)`. Stops when the source runs dry and never
// delivers a byte it did not read. Source needs Position(), Read(void*, size_t) and
// ReadByte(uint8_t&); a source that also has ReadSpan(size_t) (TFileStream) hands literal
// chunks to the sink straight from its buffer.
template <class Source, class Sink>
TDecodeResult DecodeChunks(Source& src, std::int64_t endMark, Sink&& sink) {
    TDecodeResult result;
    std::uint8_t buf[256];  // one chunk never yields more than kMaxChunkOutput bytes
    while (src.Position() < endMark && DecodeChunk(src, buf, result, sink)) {
    }
    return result;
}

}  // namespace JFLFile
