// Copying byte ranges of one file into another as they stand: what an edit keeps of the old
// archive, and what puts back a version of it.
#pragma once

#include <cstdint>

#include "jfl/FileServices.h"

namespace JFLFile {

// Copies ranges of `from` into `to` in the order they are added, each at `to`'s position after
// the ones before it. A range that starts where the one added before it ended goes on with it as
// one copy, so a run of neighbours costs one copy. The copying is TFileStream::CopyFrom's: within
// the system where it copies between the two files (taking however many calls the system needs
// when it copies less than asked), through the stream's buffer where it refuses; so it costs
// no more memory whatever the ranges' lengths.
//
// Nothing is copied until Flush (or an added range that does not go on from the last), so
// nothing else may be written to `to` while ranges are pending: write it after a Flush.
class TRangeCopy {
  public:
    TRangeCopy(TFileStream& to, TFileStream& from) : to_(to), from_(from) {}
    // What is pending is dropped: a copy that was not flushed went wrong, or was not wanted.
    ~TRangeCopy() = default;
    TRangeCopy(const TRangeCopy&) = delete;
    TRangeCopy& operator=(const TRangeCopy&) = delete;

    // Adds `length` bytes of `from` starting at `first`; returns where in `to` they go. Raises
    // what CopyFrom raises when it has to copy the ranges pending before them.
    std::int64_t Add(std::int64_t first, std::int64_t length);
    // Where in `to` the next range added would go: `to`'s position after what is pending.
    std::int64_t End() const { return to_.Position() + length_; }
    // Copies what is pending; `to`'s position is then End().
    void Flush();

  private:
    TFileStream& to_;
    TFileStream& from_;
    std::int64_t first_ = 0, length_ = 0;  // pending: `length_` bytes of `from_` from `first_`
};

}  // namespace JFLFile
