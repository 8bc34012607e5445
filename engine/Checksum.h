// A 64-bit checksum of a stream of bytes, fed in pieces of any size: what the history keeps
// beside the bytes it keeps, so that a kept file that was cut short, overwritten or garbled is
// found before anything is built from it. Not a defence against someone who wants a
// collision, only against damage; fast enough to run beside a copy at memory speed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace JFLFile {

class TJFLChecksum {
  public:
    void Add(const void* data, std::size_t n);
    // Of everything added so far; more may be added afterwards.
    std::uint64_t Value() const;
    std::int64_t Length() const { return static_cast<std::int64_t>(total_); }

  private:
    void Stripe(const std::uint8_t* p);

    // Four lanes over 32-byte stripes, the stripe not yet whole kept aside.
    std::uint64_t lanes_[4] = {0x60EA27EEADC0B5D6ull, 0xC2B2AE3D27D4EB4Full, 0,
                               0x61C8864E7A143579ull};
    std::uint8_t pending_[32] = {};
    std::size_t pendingLength_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace JFLFile
