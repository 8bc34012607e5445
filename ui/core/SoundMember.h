// Sound members: a RIFF WAVE file, whatever its name says, its header read and checked before
// any sample is, and its samples decoded once (on the window's worker) into what the preview
// pane draws and the sound output plays. Nothing in a member's bytes can make this fail or read
// outside them: a header that does not hold together is refused with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorn_ui {

// A sound with more channels than this is not decoded (each gets a lane of the waveform).
inline constexpr std::uint16_t kMostChannels = 8;
// Nor one whose rate is above this (frames a second).
inline constexpr std::uint32_t kHighestRate = 768000;

// A sound's samples as the pane draws them and the output plays them: 16-bit signed, the
// channels of a frame one after the other.
struct TSoundClip {
    std::uint32_t Rate = 0;             // frames a second
    std::uint16_t Channels = 0;         // 1 .. kMostChannels
    std::vector<std::int16_t> Samples;  // Frames() * Channels
    std::int64_t Frames() const {
        return Channels ? static_cast<std::int64_t>(Samples.size() / Channels) : 0;
    }
};

// What a WAVE file's header says of its sound.
struct TWaveHeader {
    enum TEncoding {
        kPcm,        // integer samples, 8 bits unsigned, more bits signed
        kFloat,      // IEEE floating point, 32 or 64 bits
        kMuLaw,      // G.711, 8 bits
        kALaw,       // G.711, 8 bits
        kUndecoded,  // anything else: named, not played
    } Encoding = kUndecoded;
    std::uint16_t Tag = 0;  // the format tag (an extensible format's sub-format)
    bool Extensible = false;
    std::uint32_t Rate = 0;
    std::uint16_t Channels = 0;
    std::uint16_t Bits = 0;  // a sample's bits as the header says
    std::uint16_t BlockAlign = 0;
    std::uint32_t BytesPerSecond = 0;
    std::uint64_t DataAt = 0;     // where the samples start in the file
    std::uint64_t DataBytes = 0;  // how many bytes of them the file holds
    std::uint64_t DataSaid = 0;   // how many the data chunk says it holds
    double Seconds = -1;          // the sound's length (of the bytes held); -1: not known
    bool Cut() const { return DataBytes < DataSaid; }
};

// Whether the bytes start as a WAVE file does ("RIFF", a size, "WAVE").
bool LooksLikeWave(std::string_view bytes);

// Reads the header of a WAVE file into `header` and returns "", or returns why the file is no
// WAVE to read samples from: chunks that run past its end (except a data chunk cut short, whose
// samples held are read), no fmt or data chunk, a format whose channels, rate, bits and block
// alignment do not hold together. Chunks are walked as the RIFF format lays them: each padded
// to an even length, within the RIFF's own size when the file holds more.
std::string ReadWaveHeader(std::string_view bytes, TWaveHeader& header);

// Why a sound whose header was read is not played ("" when it is): an encoding Kelvorn does not
// decode, more channels or a higher rate than it plays, no samples.
std::string WaveRefusal(const TWaveHeader& header);

// "16-bit PCM, 44100 Hz, stereo, 2.500 s, 441000 bytes of samples".
std::string WaveFacts(const TWaveHeader& header);

// The samples of a WAVE file whose header was read and is not refused, whole frames of them.
TSoundClip DecodeWave(std::string_view bytes, const TWaveHeader& header);

// One G.711 sample as 16-bit linear.
std::int16_t MuLawSample(std::uint8_t coded);
std::int16_t ALawSample(std::uint8_t coded);

}  // namespace kelvorn_ui
