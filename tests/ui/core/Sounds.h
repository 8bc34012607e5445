// Small WAVE files for the sound tests: chunks laid out as RIFF lays them, a format chunk of
// any kind, and the fields that break one, at named places.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Bitmaps.h"
#include "TestSupport.h"

namespace kelvorn_test {

// Where the fields of a WAVE whose first chunk is its fmt chunk lie.
struct WaveField {
    static constexpr std::size_t RiffSize = 4, FmtSize = 16, Tag = 20, Channels = 22, Rate = 24,
                                 BytesPerSecond = 28, BlockAlign = 32, Bits = 34, ExtraSize = 36,
                                 ValidBits = 38, SubFormat = 44;
};

// A chunk: its id, the size of its body (`said`, else the body's), the body, and the pad byte
// that follows a body of odd size.
inline Bytes Chunk(std::string_view id, const Bytes& body, std::int64_t said = -1) {
    Bytes b = ToBytes(id);
    b.resize(8);
    Put32(b, 4,
          static_cast<std::uint32_t>(said >= 0 ? said : static_cast<std::int64_t>(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

struct Format {
    std::uint16_t Tag = 1;
    std::uint16_t Channels = 1;
    std::uint32_t Rate = 8000;
    std::uint16_t Bits = 16;
    std::int32_t BlockAlign = -1;    // -1: Channels * whole bytes of Bits
    std::uint16_t ExtensibleOf = 0;  // not 0: WAVE_FORMAT_EXTENSIBLE with this sub-format
    std::uint16_t ValidBits = 0;     // of an extensible format, 0: Bits
};

// The fmt chunk's body.
inline Bytes FormatBody(const Format& f) {
    Bytes b(f.ExtensibleOf ? 40 : 16, 0);
    const std::uint16_t align = static_cast<std::uint16_t>(
        f.BlockAlign >= 0 ? f.BlockAlign : f.Channels * ((f.Bits + 7) / 8));
    Put16(b, 0, f.ExtensibleOf ? 0xFFFE : f.Tag);
    Put16(b, 2, f.Channels);
    Put32(b, 4, f.Rate);
    Put32(b, 8, f.Rate * align);
    Put16(b, 12, align);
    Put16(b, 14, f.Bits);
    if (f.ExtensibleOf) {
        Put16(b, 16, 22);
        Put16(b, 18, f.ValidBits ? f.ValidBits : f.Bits);
        Put32(b, 20, 3);  // front left and right
        Put16(b, 24, f.ExtensibleOf);
        const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        for (std::size_t k = 0; k < 14; ++k) b[26 + k] = tail[k];
    }
    return b;
}

// "RIFF", its size (`said`, else what follows it), "WAVE", the chunks.
inline Bytes Riff(const std::vector<Bytes>& chunks, std::int64_t said = -1) {
    Bytes b = ToBytes("RIFF????WAVE");
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    Put32(b, 4,
          static_cast<std::uint32_t>(said >= 0 ? said : static_cast<std::int64_t>(b.size() - 8)));
    return b;
}

// A WAVE of the given format holding `data` as its samples.
inline Bytes Wave(const Format& f, const Bytes& data) {
    return Riff({Chunk("fmt ", FormatBody(f)), Chunk("data", data)});
}

// 16-bit samples as little-endian bytes.
inline Bytes Samples16(const std::vector<std::int16_t>& samples) {
    Bytes b;
    for (std::int16_t s : samples) {
        b.push_back(static_cast<std::uint8_t>(s));
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return b;
}

}  // namespace kelvorn_test
