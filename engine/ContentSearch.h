// Finding bytes in members' content: a search for one run of bytes, and a member streamed
// through the decoder in fixed-size blocks, so that memory stays the same whatever the
// members' sizes and a run that spans the chunks the decoder yields is found all the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jfl/EntryReading.h"

namespace JFLFile {

// The first place of a run of bytes (the needle) in a buffer. Finding it costs about what a
// scan of the buffer for the needle's rarest byte costs: a needle of common bytes only, where
// that would be slow, is searched by skipping instead.
class TJFLByteSearch {
  public:
    // The needle must hold at least one byte.
    explicit TJFLByteSearch(std::string needle);
    const std::string& Needle() const { return needle_; }
    std::size_t Size() const { return needle_.size(); }

    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    // The offset of the first place in data[0, n) where the whole needle lies, or kNotFound.
    std::size_t Find(const std::uint8_t* data, std::size_t n) const;

  private:
    std::size_t Skipping(const std::uint8_t* data, std::size_t n, std::size_t from) const;

    std::string needle_;
    std::size_t rare_ = 0, second_ = 0;  // positions of its rarest and next rarest byte
};

// The bytes a block holds: a member's content is handed on in blocks of this size.
inline constexpr std::size_t kContentBlock = 64 * 1024;

// Decodes the entry's member (DecodeJFLEntry) into `block`, handing it on to
// onBlock(const std::uint8_t* data, std::size_t n, std::int64_t offset) whenever it is full, and
// at the end what is left (an empty member: one empty block), `offset` being where data[0] lies
// in the member. The last `keep` bytes of each block come again at the head of the next, for a
// search whose needle may span two blocks; with none kept, every block but the last holds
// kContentBlock bytes. Once onBlock returns false no more blocks come, and the rest is decoded
// only to its end (for the length). `block` is work space, sized here: kContentBlock + keep.
template <class OnBlock>
TDecodeResult DecodeJFLEntryInBlocks(TFileStream& archive, const TJFLFileEntry& entry,
                                     std::vector<std::uint8_t>& block, std::size_t keep,
                                     OnBlock&& onBlock) {
    const std::size_t capacity = kContentBlock + keep;
    if (block.size() != capacity) block.assign(capacity, 0);
    std::uint8_t* const buf = block.data();
    std::size_t held = 0;    // bytes in the block
    std::size_t unseen = 0;  // of them, not handed on yet
    std::int64_t base = 0;   // where buf[0] lies in the member
    bool wanted = true, handed = false;
    const auto handOn = [&] {
        handed = true;
        unseen = 0;
        wanted = onBlock(static_cast<const std::uint8_t*>(buf), held, base);
        const std::size_t kept = std::min(held, keep);
        std::memmove(buf, buf + held - kept, kept);
        base += static_cast<std::int64_t>(held - kept);
        held = kept;
    };
    const TDecodeResult result =
        DecodeJFLEntry(archive, entry, [&](const std::uint8_t* p, std::size_t n) {
            while (wanted && n > 0) {
                const std::size_t take = std::min(n, capacity - held);
                std::memcpy(buf + held, p, take);
                held += take;
                unseen += take;
                p += take;
                n -= take;
                if (held == capacity) handOn();
            }
        });
    if (wanted && (unseen > 0 || !handed)) handOn();
    return result;
}

// What a member's content gave.
struct TJFLMemberScan {
    std::int64_t Length = 0;     // the bytes it decodes to
    std::int64_t FirstHit = -1;  // where the needle first lies in them; -1 nowhere (or none)
    bool EndedEarly = false;     // its data ran out before its end mark
};

// Decodes the entry's member to its end, searching it for `needle` (none: only its length).
// `work` is work space, kept between members.
TJFLMemberScan ScanJFLMember(TFileStream& archive, const TJFLFileEntry& entry,
                             const TJFLByteSearch* needle, std::vector<std::uint8_t>& work);

}  // namespace JFLFile
