// The block compressor: a block of at most 127 bytes becomes a chunk sequence in which every
// stretch of 3 or more equal bytes is a run chunk.
#include "RLECompressor.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "LogLine.h"
#include "jfl/JFLErrors.h"

namespace JFLFile {

// The longest run a block can hold always fits one run chunk, and the longest literal
// stretch one literal chunk.
static_assert(kMaxBlockLen <= kMaxChunkOutput && kMaxBlockLen <= kLengthMask);

namespace {

// A run chunk stands for at least this many equal bytes; shorter runs stay literal.
constexpr int kShortestRun = kRunBias;

// Which positions of a block are run positions: bit p - 1 is set when position p holds the
// same byte as position p + 1. Neighbours are compared many at a time.
struct TRunBits {
    std::uint64_t Words[2];
    bool operator[](int bit) const { return (Words[bit >> 6] >> (bit & 63)) & 1; }
    // The first bit from `from` on whose value differs from `value`; 128 when none does.
    int NextChange(int from, bool value) const {
        for (int w = from >> 6; w < 2; ++w, from = w * 64) {
            const std::uint64_t differing = (value ? ~Words[w] : Words[w]) >> (from & 63);
            if (differing) return from + std::countr_zero(differing);
        }
        return 2 * 64;
    }
};

TRunBits RunBits(const TJFLBlockContent& Block) {
    const std::uint8_t* b = Block.Bytes;
    TRunBits bits;
#if defined(__SSE2__) || defined(_M_X64)
    // Sixteen neighbours at a time; the last sixteen take their successors from a shift,
    // which leaves position 128 (never data) compared with zero. Written out in full and put
    // together in registers: a loop, or masks gathered through memory, cost as much again.
    const auto equalToNext = [b](int i) -> std::uint64_t {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
        const __m128i y = i < 7 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i + 1))
                                : _mm_srli_si128(x, 1);
        return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    };
    bits.Words[0] =
        equalToNext(0) | equalToNext(1) << 16 | equalToNext(2) << 32 | equalToNext(3) << 48;
    bits.Words[1] =
        equalToNext(4) | equalToNext(5) << 16 | equalToNext(6) << 32 | equalToNext(7) << 48;
#else
    // Eight neighbours at a time: a byte of x ^ y is zero exactly where they are equal.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kGather = 0x0102040810204080ULL;  // byte k's low bit to bit 56 + k
    bits.Words[0] = bits.Words[1] = 0;
    for (int i = 0; i < 16; ++i) {
        std::uint64_t x, y;
        std::memcpy(&x, b + 8 * i, 8);
        if (i < 15)
            std::memcpy(&y, b + 8 * i + 1, 8);
        else
            y = x >> 8;  // little-endian, as the format
        const std::uint64_t z = x ^ y;
        const std::uint64_t zeroBytes = ~(((z & kLow7) + kLow7) | z) & kHigh;
        const std::uint64_t mask = ((zeroBytes >> 7) * kGather) >> 56;
        bits.Words[i / 8] |= mask << (8 * (i % 8));
    }
#endif
    return bits;
}

// Whether positions 1 .. OLen of the block hold three equal bytes in a row: two neighbouring
// run positions among bits 0 .. OLen - 2.
bool HasRunToEncode(const TRunBits& bits, int OLen) {
    const std::uint64_t low = bits.Words[0] & ((bits.Words[0] >> 1) | (bits.Words[1] << 63));
    const std::uint64_t high = bits.Words[1] & (bits.Words[1] >> 1);
    const int valid = OLen - 2;  // bits 0 .. valid - 1 start a pair that lies in the block
    if (valid <= 0) return false;
    if (valid <= 64) return (low & (~0ULL >> (64 - valid))) != 0;
    return low != 0 || (high & (~0ULL >> (128 - valid))) != 0;
}

// The scan over run bits already worked out for the block.
void ScanSegments(const TJFLBlockContent& Block, std::uint8_t OLen, const TRunBits& bits,
                  TJFLSegmentTable& Table) {
    Table.Count = 0;
    if (OLen < 2) return;
    const int end = OLen - 1;  // bits 0 .. end - 1: positions 1 .. OLen - 1
    for (int from = 0; from < end;) {
        // The stretch of bits from .. to - 1, positions from + 1 .. to, all of one kind.
        const bool run = bits[from];
        const int to = std::min(bits.NextChange(from + 1, run), end);
        TJFLSegmentContent& record = Table.Enter();
        record.SegmentType = run ? kSegmentRun : kSegmentNonRun;
        record.SegmentLen = static_cast<std::uint8_t>(to - from);
        record.Segment[1] = Block.Bytes[to - 1];  // the byte of the stretch's last position
        from = to;
    }
}

}  // namespace

void ScanJFLSegments(const TJFLBlockContent& Block, std::uint8_t OLen, TJFLSegmentTable& Table) {
    ScanSegments(Block, OLen, RunBits(Block), Table);
}

int EncodeJFLSegments(const TJFLBlockContent& Block, std::uint8_t OLen,
                      const TJFLSegmentTable& Table, std::uint8_t* out) {
    int written = 0;
    auto literal = [&](int from, int to) {  // positions from .. to - 1
        if (to <= from) return;
        out[written++] = LiteralControlByte(to - from);
        std::memcpy(out + written, &Block[from], static_cast<std::size_t>(to - from));
        written += to - from;
    };

    int start = 1;        // first position of the current record
    int literalFrom = 1;  // first position not yet written
    for (int r = 1; r <= Table.Count; ++r) {
        const TJFLSegmentContent& record = Table[r];
        const int equalBytes = record.SegmentLen + 1;
        if (record.SegmentType == kSegmentRun && equalBytes >= kShortestRun) {
            literal(literalFrom, start);
            out[written++] = RunControlByte(equalBytes);
            out[written++] = Block[start];
            literalFrom = start + equalBytes;
        }
        start += record.SegmentLen;
    }
    literal(literalFrom, OLen + 1);
    return written;
}

void JFLCompress(TJFLBlockContent& Block, std::uint8_t& OLen, TJFLMessageBox* messages) {
    if (OLen > kMaxBlockLen)
        throw EJFLError(Concat("A block of ", OLen, " bytes is longer than the ", kMaxBlockLen,
                               " bytes the compressor takes"));
    const TRunBits bits = RunBits(Block);
    if (OLen >= kShortestRun && HasRunToEncode(bits, OLen)) {
        TJFLSegmentTable table;
        ScanSegments(Block, OLen, bits, table);
        std::uint8_t rebuilt[kBlockContentSize];
        const int length = EncodeJFLSegments(Block, OLen, table, rebuilt);
        std::memcpy(Block.Bytes, rebuilt, static_cast<std::size_t>(length));
        OLen = static_cast<std::uint8_t>(length);
    } else if (OLen > 0) {
        // No three equal bytes in a row: the scan and the rebuild would give the whole block
        // as one literal chunk, which is what most blocks of sound, text and true-colour
        // pixels are, so it is written as such without building the segment table.
        WithBlockLength(OLen,
                        [&](std::size_t len) { std::memmove(Block.Bytes + 1, Block.Bytes, len); });
        Block.Bytes[0] = LiteralControlByte(OLen);
        OLen = static_cast<std::uint8_t>(OLen + 1);
    }

    if (messages) messages->Show(Concat("Block length=", OLen));
}

void JFLCompress(TJFLBlockContent& Block, std::uint8_t& OLen) {
    JFLCompress(Block, OLen, JFLMessageBox);
}

}  // namespace JFLFile
