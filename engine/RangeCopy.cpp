#include "RangeCopy.h"

namespace JFLFile {

std::int64_t TRangeCopy::Add(std::int64_t first, std::int64_t length) {
    if (length_ > 0 && first != first_ + length_) Flush();
    const std::int64_t at = End();
    if (length <= 0) return at;
    if (length_ == 0) first_ = first;
    length_ += length;
    return at;
}

void TRangeCopy::Flush() {
    if (length_ == 0) return;
    const std::int64_t first = first_, length = length_;
    length_ = 0;  // a copy that fails is not tried again
    to_.CopyFrom(from_, first, length);
}

}  // namespace JFLFile
