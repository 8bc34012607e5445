// The block compressor: a block of at most 127 bytes becomes a chunk sequence in which every
// stretch of 3 or more equal bytes is a run chunk.
#include "RLECompressor.h"

#include <cstring>

#include "JFLFile.h"
#include "LogLine.h"

namespace JFLFile {

// The longest run a block can hold always fits one run chunk, and the longest literal
// stretch one literal chunk.
static_assert(kMaxBlockLen <= kMaxChunkOutput && kMaxBlockLen <= kLengthMask);

namespace {

// A run chunk stands for at least this many equal bytes; shorter runs stay literal.
constexpr int kShortestRun = kRunBias;

}  // namespace

void ScanJFLSegments(const TJFLBlockContent& Block, std::uint8_t OLen, TJFLSegmentTable& Table) {
    Table.Count = 0;
    const std::uint8_t* b = Block.Bytes;  // b[p - 1] is position p
    int p = 1;
    while (p < OLen) {
        // The stretch of positions p .. q - 1 that are all run positions or all non-run ones.
        const bool run = b[p - 1] == b[p];
        int q = p + 1;
        while (q < OLen && (b[q - 1] == b[q]) == run) ++q;
        TJFLSegmentContent& record = Table.Enter();
        record.SegmentType = run ? kSegmentRun : kSegmentNonRun;
        record.SegmentLen = static_cast<std::uint8_t>(q - p);
        record.Segment[1] = b[q - 2];
        p = q;
    }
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

void JFLCompress(TJFLBlockContent& Block, std::uint8_t& OLen) {
    if (OLen > kMaxBlockLen)
        throw EJFLError(Concat("A block of ", OLen, " bytes is longer than the ", kMaxBlockLen,
                               " bytes the compressor takes"));
    TJFLSegmentTable table;
    ScanJFLSegments(Block, OLen, table);

    std::uint8_t rebuilt[kBlockContentSize];
    const int length = EncodeJFLSegments(Block, OLen, table, rebuilt);
    std::memcpy(Block.Bytes, rebuilt, static_cast<std::size_t>(length));
    OLen = static_cast<std::uint8_t>(length);

    if (JFLMessageBox) JFLMessageBox->Show(Concat("Block length=", OLen));
}

}  // namespace JFLFile
