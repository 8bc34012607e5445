/*
 * Recognises a WAVE sound in a member's bytes, describes it and converts its samples to 16 bits.
 * ReadWaveHeader walks the chunks and fills a TWaveHeader, leaving the format fields to
 * ReadFormat. WaveRefusal and WaveFacts then work from that header alone, and DecodeWave goes back
 * to the bytes with it. The order matters: DecodeWave checks nothing itself and relies on a header
 * that ReadWaveHeader and WaveRefusal both answered with "". Reasons are returned as text, with ""
 * for none.
 */
#include "SoundMember.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "jfl/NameEncoding.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

namespace {

using JFLFile::Concat;

// The RIFF WAVE format's numbers.
constexpr std::size_t kRiffHeader = 12;              // "RIFF", the size of what follows, "WAVE"
constexpr std::size_t kChunkHeader = 8;              // four letters, the size of the body
constexpr std::uint32_t kFormatSize = 16;            // PCMWAVEFORMAT
constexpr std::uint32_t kExtensibleFormatSize = 40;  // WAVEFORMATEXTENSIBLE
constexpr std::uint16_t kExtensibleExtra = 22;       // its cbSize
constexpr std::uint16_t kTagPcm = 0x0001, kTagFloat = 0x0003, kTagALaw = 0x0006, kTagMuLaw = 0x0007,
                        kTagExtensible = 0xFFFE;
// The sub-format GUIDs of an extensible format are a format tag followed by these 14 bytes
// (KSDATAFORMAT_SUBTYPE_PCM and its kind).
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian. The casts to unsigned char keep bytes from 0x80 up from being sign-extended over
// the others. The caller makes sure that four bytes are there, since the index is not checked.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// A chunk's four letters as a message shows them: in quotes when they are printable.
std::string ChunkName(std::string_view id) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    for (char c : id)
        if (c < 0x20 || c > 0x7E) return Concat("of id ", JFLFile::HexBytes(id));
    return Concat("\"", id, "\"");
}

std::string EncodingName(std::uint16_t tag) {
    switch (tag) {
        case kTagPcm:
            return "PCM";
        case 0x0002:
            return "Microsoft ADPCM";
        case kTagFloat:
            return "float";
        case kTagALaw:
            return "A-law";
        case kTagMuLaw:
            return "mu-law";
        case 0x0011:
            return "IMA ADPCM";
        case 0x0031:
            return "GSM 6.10";
        case 0x0050:
            return "MPEG audio";
        case 0x0055:
            return "MPEG layer 3";
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%04X", tag);
            return Concat("format ", hex);
        }
    }
}

// Reads the fmt chunk's body into `h`; "" or why it does not hold together.
std::string ReadFormat(std::string_view fmt, TWaveHeader& h) {
    if (fmt.size() < kFormatSize)
        return Concat("its fmt chunk is ",
                      JFLFile::Plural(static_cast<std::int64_t>(fmt.size()), "byte", "bytes"),
                      ", too short for a format");
    h.Tag = U16(fmt, 0);
    h.Channels = U16(fmt, 2);
    h.Rate = U32(fmt, 4);
    h.BytesPerSecond = U32(fmt, 8);
    h.BlockAlign = U16(fmt, 12);
    h.Bits = U16(fmt, 14);
    // The real format tag sits in the first two bytes of the sub-format GUID, at 24, and the 14
    // fixed bytes follow at 26, which ends at 40. Tag is replaced by it, so that the switch below
    // and EncodingName see the true encoding.
    if (h.Tag == kTagExtensible) {
        if (fmt.size() < kExtensibleFormatSize || U16(fmt, 16) < kExtensibleExtra)
            return "its extensible format is cut short";
        h.Extensible = true;
        // Only checked against the container size, not kept: the decoding takes the top bits
        // whatever their number.
        const std::uint16_t validBits = U16(fmt, 18);
        if (validBits > h.Bits)
            return Concat(validBits, " valid bits in samples of ", h.Bits, " bits");
        h.Tag = U16(fmt, 24);
        if (std::memcmp(fmt.data() + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
            return "its extensible format names a sub-format of no known kind";
    }
    // These three are divisors later: the rate for the length, the block alignment and the
    // channels in DecodeWave. They are checked before the switch so that this holds for undecoded
    // formats too.
    if (h.Channels == 0) return "its format has no channels";
    if (h.Rate == 0) return "its format has a rate of 0 Hz";
    if (h.BlockAlign == 0) return "its format has a block alignment of 0";

    std::uint32_t sampleBytes = 0;
    switch (h.Tag) {
        case kTagPcm:
            if (h.Bits < 1 || h.Bits > 32) return Concat(h.Bits, "-bit PCM samples");
            h.Encoding = TWaveHeader::kPcm;
            // Rounded up to whole bytes: 12 bits take 2 bytes, 24 bits take 3.
            sampleBytes = (h.Bits + 7u) / 8u;
            break;
        case kTagFloat:
            if (h.Bits != 32 && h.Bits != 64) return Concat(h.Bits, "-bit float samples");
            h.Encoding = TWaveHeader::kFloat;
            sampleBytes = h.Bits / 8u;
            break;
        case kTagMuLaw:
        case kTagALaw:
            if (h.Bits != 8) return Concat(h.Bits, "-bit ", EncodingName(h.Tag), " samples");
            h.Encoding = h.Tag == kTagMuLaw ? TWaveHeader::kMuLaw : TWaveHeader::kALaw;
            sampleBytes = 1;
            break;
        default:
            // Not an error: the header holds together, and WaveRefusal tells why the sound is not
            // played. The block alignment is not compared below, as a compressed block need not be
            // one sample per channel.
            h.Encoding = TWaveHeader::kUndecoded;
            return "";
    }
    // One block must be one sample of each channel, e.g. 4 bytes for 16-bit stereo. DecodeWave
    // steps through the data by this width, so a mismatch would misread the samples or run past
    // them.
    if (h.BlockAlign != sampleBytes * h.Channels)
        return Concat("a block alignment of ", h.BlockAlign, " for ", h.Channels,
                      h.Channels == 1 ? " channel" : " channels", " of ", h.Bits, " bits");
    return "";
}

}  // namespace

// The length is tested first because substr throws when its start lies beyond the end.
bool LooksLikeWave(std::string_view b) {
    return b.size() >= kRiffHeader && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WAVE";
}

// Clears `h` first, so nothing of an earlier sound remains. When a reason is returned, `h` may be
// partly filled.
std::string ReadWaveHeader(std::string_view b, TWaveHeader& h) {
    h = TWaveHeader{};
    if (!LooksLikeWave(b)) return "it does not start as a WAVE file does";
    // This size leaves out the first 8 bytes: 36 means that the chunks end at offset 44. Below 4
    // there is no room even for the letters "WAVE".
    const std::uint32_t riffSize = U32(b, 4);
    if (riffSize < 4) return Concat("its RIFF size ", riffSize, " cannot hold a WAVE");
    // A RIFF that says it is longer than the file was cut (or written as a stream): its chunks
    // are what the file holds.
    const std::uint64_t end =
        std::min<std::uint64_t>(b.size(), kChunkHeader + std::uint64_t{riffSize});

    std::string_view fmt;
    bool haveFmt = false, haveData = false;
    std::uint64_t factFrames = 0;
    bool haveFact = false;
    std::uint64_t at = kRiffHeader;
    // Fewer than 8 bytes left over at the end cannot be a chunk header and are ignored. For each
    // of fmt, data and fact the first usable one counts.
    while (at + kChunkHeader <= end) {
        const std::string_view id = b.substr(static_cast<std::size_t>(at), 4);
        const std::uint64_t size = U32(b, static_cast<std::size_t>(at + 4));
        const std::uint64_t body = at + kChunkHeader;
        const bool isData = id == "data";
        // `body` is at most `end` here, so the subtraction cannot wrap.
        if (size > end - body) {
            if (isData && !haveData) {
                // A data chunk cut short: its samples held are read, and nothing follows.
                h.DataAt = body;
                // With the body at 44, the end at 1044 and a stated size of 5000, DataBytes is
                // 1000 and DataSaid 5000, which shows that the sound was cut.
                h.DataBytes = end - body;
                h.DataSaid = size;
                haveData = true;
                break;
            }
            if (id == "fmt " && !haveFmt)
                return Concat("its fmt chunk of ",
                              JFLFile::Plural(static_cast<std::int64_t>(size), "byte", "bytes"),
                              " runs past the end of the file");
            if (haveFmt && haveData) break;  // what follows the sound does not matter
            return Concat("its chunk ", ChunkName(id), " of ",
                          JFLFile::Plural(static_cast<std::int64_t>(size), "byte", "bytes"),
                          " runs past the end of the file");
        }
        if (id == "fmt " && !haveFmt) {
            fmt = b.substr(static_cast<std::size_t>(body), static_cast<std::size_t>(size));
            haveFmt = true;
        } else if (isData && !haveData) {
            h.DataAt = body;
            h.DataBytes = h.DataSaid = size;
            haveData = true;
        } else if (id == "fact" && !haveFact && size >= 4) {
            factFrames = U32(b, static_cast<std::size_t>(body));
            haveFact = true;
        }
        // Chunks start at even offsets, so an odd body has a pad byte that its size leaves out: a
        // body of 5 bytes at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    if (!haveFmt) return "it has no fmt chunk";
    if (!haveData) return "it has no data chunk";
    // Read only after the walk, so a fmt chunk behind a complete data chunk works as well.
    if (std::string why = ReadFormat(fmt, h); !why.empty()) {
        // ReadFormat may have set an encoding before it refused the block alignment; resetting it
        // keeps such a header from counting as decodable.
        h.Encoding = TWaveHeader::kUndecoded;
        return why;
    }
    // Decodable sounds are timed by the whole frames held: 176400 bytes in blocks of 4 at 44100 Hz
    // give 1 second. For others the bytes do not tell the frames, so the fact chunk's count is
    // used, then the average byte rate.
    if (h.Encoding != TWaveHeader::kUndecoded)
        h.Seconds = static_cast<double>(h.DataBytes / h.BlockAlign) / h.Rate;
    else if (haveFact)
        h.Seconds = static_cast<double>(factFrames) / h.Rate;
    else if (h.BytesPerSecond > 0)
        h.Seconds = static_cast<double>(h.DataBytes) / h.BytesPerSecond;
    return "";
}

// Meant for a header that ReadWaveHeader accepted. The last test catches an empty data chunk and
// one shorter than a single frame.
std::string WaveRefusal(const TWaveHeader& h) {
    if (h.Encoding == TWaveHeader::kUndecoded)
        return Concat("Kelvorn does not decode ", EncodingName(h.Tag));
    if (h.Channels > kMostChannels)
        return Concat(h.Channels, " channels, more than the ", kMostChannels, " Kelvorn plays");
    if (h.Rate > kHighestRate)
        return Concat("a rate of ", h.Rate, " Hz, above the ", kHighestRate, " Kelvorn plays");
    if (h.DataBytes < h.BlockAlign) return "it holds no samples";
    return "";
}

std::string WaveFacts(const TWaveHeader& h) {
    std::string facts =
        h.Bits > 0 ? Concat(h.Bits, "-bit ", EncodingName(h.Tag)) : EncodingName(h.Tag);
    facts += Concat(", ", h.Rate, " Hz, ");
    if (h.Channels == 1)
        facts += "mono";
    else if (h.Channels == 2)
        facts += "stereo";
    else
        facts += Concat(h.Channels, " channels");
    // A negative length stands for one that could not be worked out.
    if (h.Seconds >= 0) {
        char seconds[48];
        std::snprintf(seconds, sizeof seconds, ", %.3f s", h.Seconds);
        facts += seconds;
    } else {
        facts += ", of a length not told";
    }
    facts += Concat(", ", JFLFile::Plural(static_cast<std::int64_t>(h.DataBytes), "byte", "bytes"),
                    " of samples");
    return facts;
}

// The byte is stored inverted: sign in the top bit, a 3-bit shift, then 4 bits of value. The bias
// 0x84 is added before the shift and taken off afterwards. 0xFF gives 0; 0x00 gives (120 + 132) <<
// 7 = 32256, less 132, so -32124.
std::int16_t MuLawSample(std::uint8_t coded) {
    const unsigned u = ~coded & 0xFFu;
    const int magnitude = ((static_cast<int>(u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<std::int16_t>(u & 0x80 ? 0x84 - magnitude : magnitude - 0x84);
}

// XOR with 0x55 undoes the inversion of every other bit. Unlike in mu-law, a set top bit then
// means positive. Segment 0 is linear, and the added 8 puts the result mid-step, so there is no
// exact zero: 0xD5 gives 8 and 0x55 gives -8. 0xAA gives (240 + 264) << 6 = 32256.
std::int16_t ALawSample(std::uint8_t coded) {
    const unsigned a = coded ^ 0x55u;
    int magnitude = static_cast<int>(a & 0x0F) << 4;
    const unsigned segment = (a & 0x70) >> 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return static_cast<std::int16_t>(a & 0x80 ? magnitude : -magnitude);
}

TSoundClip DecodeWave(std::string_view b, const TWaveHeader& h) {
    TSoundClip clip;
    clip.Rate = h.Rate;
    clip.Channels = h.Channels;
    // Rounds down, so an incomplete last frame is dropped: 1003 bytes in blocks of 4 make 250
    // frames.
    const std::size_t frames = static_cast<std::size_t>(h.DataBytes / h.BlockAlign);
    const std::size_t count = frames * h.Channels;
    clip.Samples.resize(count);
    const auto* in = reinterpret_cast<const unsigned char*>(b.data() + h.DataAt);
    std::int16_t* out = clip.Samples.data();
    // Bytes per sample of one channel; ReadFormat made sure that this divides evenly for the
    // encodings decoded here.
    const std::size_t width = h.BlockAlign / h.Channels;
    switch (h.Encoding) {
        case TWaveHeader::kPcm:
            // One-byte PCM is unsigned with its middle at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512. Wider samples are signed.
            if (width == 1) {
                for (std::size_t i = 0; i < count; ++i)
                    out[i] = static_cast<std::int16_t>((in[i] - 128) * 256);
            } else {
                // The top 16 bits of each sample (the bytes are little-endian, and samples of
                // fewer bits than their bytes hold are aligned to the top).
                for (std::size_t i = 0; i < count; ++i, in += width)
                    out[i] = static_cast<std::int16_t>(in[width - 2] | in[width - 1] << 8);
            }
            break;
        case TWaveHeader::kFloat:
            for (std::size_t i = 0; i < count; ++i, in += width) {
                double v;
                if (width == 4) {
                    float f;
                    // Copied rather than read through a pointer, as the data may start at any
                    // address.
                    std::memcpy(&f, in, 4);
                    v = f;
                } else {
                    std::memcpy(&v, in, 8);
                }
                // Out of range is clipped as a device clips it; NaN is silence.
                v = std::isnan(v) ? 0.0 : std::clamp(v, -1.0, 1.0);
                // Scaled by 32767 so that 1.0 still fits: the results run from -32767 to 32767,
                // and 0.5 gives 16384.
                out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0));
            }
            break;
        case TWaveHeader::kMuLaw:
            for (std::size_t i = 0; i < count; ++i) out[i] = MuLawSample(in[i]);
            break;
        case TWaveHeader::kALaw:
            for (std::size_t i = 0; i < count; ++i) out[i] = ALawSample(in[i]);
            break;
        case TWaveHeader::kUndecoded:
            // Drops the zeros that the resize above put in, so the clip comes back without
            // samples.
            clip.Samples.clear();
            break;
    }
    return clip;
}

}  // namespace kelvorn_ui
