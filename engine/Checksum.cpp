/*
 * Folds a byte stream into 64 bits, 32 bytes at a time, so that the result depends on the bytes
 * and not on how the calls split them. Add feeds whole stripes to four running lanes and keeps the
 * remainder pending. Value folds lanes, total length and remainder into a local, leaving the state
 * untouched.
 */
#include "Checksum.h"

#include <cstring>

namespace JFLFile {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// r must stay within 1 to 63, since shifting a 64-bit value by 64 is undefined.
constexpr std::uint64_t Rotate(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

// One word into a lane: every input bit reaches every lane bit within a few rounds.
constexpr std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
    return Rotate(lane + word * kPrime2, 31) * kPrime1;
}

// Copying with memcpy lets p have any alignment.
std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

void TJFLChecksum::Stripe(const std::uint8_t* p) {
    for (int lane = 0; lane < 4; ++lane) lanes_[lane] = Mix(lanes_[lane], Load64(p + 8 * lane));
}

void TJFLChecksum::Add(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    total_ += n;
    // With 20 bytes pending, adding 50 takes 12 to complete a stripe, mixes one more straight from
    // the input and leaves 6 pending.
    if (pendingLength_ > 0) {
        const std::size_t take = n < 32 - pendingLength_ ? n : 32 - pendingLength_;
        std::memcpy(pending_ + pendingLength_, p, take);
        pendingLength_ += take;
        p += take;
        n -= take;
        if (pendingLength_ < 32) return;
        Stripe(pending_);
        pendingLength_ = 0;
    }
    for (; n >= 32; p += 32, n -= 32) Stripe(p);
    // Fewer than 32 bytes are left here, so pendingLength_ stays below 32 between calls.
    std::memcpy(pending_, p, n);
    pendingLength_ = n;
}

std::uint64_t TJFLChecksum::Value() const {
    std::uint64_t h =
        Rotate(lanes_[0], 1) + Rotate(lanes_[1], 7) + Rotate(lanes_[2], 12) + Rotate(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_) h = (h ^ Mix(0, lane)) * kPrime1 + kPrime4;
    h += total_;
    const std::uint8_t* p = pending_;
    std::size_t n = pendingLength_;
    // A remainder of 15 bytes goes in as one 8-byte word, one 4-byte word and three single bytes.
    for (; n >= 8; p += 8, n -= 8) h = Rotate(h ^ Mix(0, Load64(p)), 27) * kPrime1 + kPrime4;
    if (n >= 4) {
        h = Rotate(h ^ (Load32(p) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n) h = Rotate(h ^ (*p * kPrime5), 11) * kPrime1;
    // Multiplying carries changes only towards higher bits, so the shifts bring them back down.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

}  // namespace JFLFile
