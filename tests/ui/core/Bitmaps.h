// Small BMP files for the preview's tests: sound ones of each kind, and the fields that break
// one, at named places.
#pragma once

#include <cstdint>
#include <vector>

#include "TestSupport.h"

namespace kelvorn_test {

// Where the fields of a BMP lie (BITMAPFILEHEADER, then BITMAPINFOHEADER).
struct BmpField {
    static constexpr std::size_t OffBits = 10, HeaderSize = 14, Width = 18, Height = 22,
                                 Planes = 26, Bits = 28, Compression = 30, ColoursUsed = 46;
};

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// An uncompressed bitmap of `bits` (1, 4, 8 with a full palette; 24, 32 without) whose every
// pixel is `index` (palette) or the colour 0x00RRGGBB; palette entry `index` is `rgb`.
inline Bytes Bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits,
                    std::uint32_t rgb = 0x00FF0000, std::uint8_t index = 1) {
    const std::uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    const std::uint32_t offBits = 14 + 40 + colours * 4;
    Bytes b(offBits + stride * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, BmpField::OffBits, offBits);
    Put32(b, BmpField::HeaderSize, 40);
    Put32(b, BmpField::Width, static_cast<std::uint32_t>(width));
    Put32(b, BmpField::Height, static_cast<std::uint32_t>(height));
    Put16(b, BmpField::Planes, 1);
    Put16(b, BmpField::Bits, bits);
    Put32(b, BmpField::ColoursUsed, colours);
    if (colours > 0) Put32(b, 54 + index * 4u, rgb);
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::size_t row = offBits + y * stride;
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x) {
            if (bits == 24 || bits == 32) {
                const std::size_t at = row + x * (bits / 8);
                b[at] = static_cast<std::uint8_t>(rgb);
                b[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
                b[at + 2] = static_cast<std::uint8_t>(rgb >> 16);
            } else if (bits == 8) {
                b[row + x] = index;
            } else if (bits == 4) {
                b[row + x / 2] |= static_cast<std::uint8_t>(index << (x % 2 ? 0 : 4));
            } else {
                if (index) b[row + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return b;
}

// An 8-bit run-length bitmap: every row one run of `index`, then the end of the picture.
inline Bytes Rle8Bitmap(std::uint8_t width, std::int32_t height, std::uint32_t rgb,
                        std::uint8_t index) {
    Bytes b = Bitmap(1, 1, 8, rgb, index);  // the header and palette
    b.resize(14 + 40 + 256 * 4);
    for (std::int32_t y = 0; y < height; ++y) {
        b.push_back(width);
        b.push_back(index);
        b.push_back(0);
        b.push_back(0);  // end of line
    }
    b.push_back(0);
    b.push_back(1);  // end of bitmap
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, BmpField::Width, width);
    Put32(b, BmpField::Height, static_cast<std::uint32_t>(height));
    Put32(b, BmpField::Compression, 1);
    return b;
}

}  // namespace kelvorn_test
