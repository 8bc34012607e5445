// The block compressor, JFLCompress, and its two halves: the scan of a block into a segment
// table of runs and non-runs, and the rebuild of the block as a chunk sequence from that table.
#pragma once

#include <cstdint>
#include <new>

#include "jfl/JFLFormat.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// Rewrites a block of OLen bytes (positions 1..OLen) as a complete chunk sequence and sets
// OLen to its length; shows "Block length=<OLen>" in `messages` (when there is one).
void JFLCompress(TJFLBlockContent& Block, std::uint8_t& OLen, TJFLMessageBox* messages);
// The same, showing it in the bound message box.
void JFLCompress(TJFLBlockContent& Block, std::uint8_t& OLen);

inline constexpr int kSegmentRecords = kBlockContentSize;

// The segment table of one call: records numbered 1 to 128 and the number in use. The records
// are not cleared as a whole: the scan sets each record up as it enters it, so a block costs
// only the records it uses. Records past Count hold nothing meaningful.
class TJFLSegmentTable {
  public:
    TJFLSegmentTable() {}  // records are set up by the scan, one at a time

    std::uint8_t Count = 0;

    TJFLSegmentContent& operator[](int i) { return records_[i - 1]; }
    const TJFLSegmentContent& operator[](int i) const { return records_[i - 1]; }

    // Makes record Count + 1 a fresh, all-zero record and returns it. Copied from a zero record,
    // which compilers turn into a few vector stores (value-initialisation into a string store
    // that costs more than the scan of a whole block).
    TJFLSegmentContent& Enter() {
        static constexpr TJFLSegmentContent kFresh{};
        return *::new (&records_[Count++]) TJFLSegmentContent(kFresh);
    }

  private:
    union {
        TJFLSegmentContent records_[kSegmentRecords];
    };
};

// Scans positions 1 to OLen - 1 of Block: a position whose byte equals the next one is a run
// position, any other a non-run position, and each maximal stretch of one kind becomes a
// record (SegmentType kSegmentRun or kSegmentNonRun, SegmentLen its positions, Segment[1] the
// byte of its last position). A run record of length n stands for n + 1 equal bytes.
void ScanJFLSegments(const TJFLBlockContent& Block, std::uint8_t OLen, TJFLSegmentTable& Table);

// Writes the OLen bytes of Block, as described by Table, to `out` as chunks: every stretch of
// 3 or more equal bytes as a run chunk, everything between as one literal chunk. Returns the
// number of bytes written, never more than OLen + 1. `out` needs room for OLen + 1 bytes.
int EncodeJFLSegments(const TJFLBlockContent& Block, std::uint8_t OLen,
                      const TJFLSegmentTable& Table, std::uint8_t* out);

}  // namespace JFLFile
