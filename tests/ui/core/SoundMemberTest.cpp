// Sound members: each encoding Kelvorn plays decoded to the right samples, the chunks walked as
// RIFF lays them, hostile headers refused before any sample is read, and the sounds that are
// not played told with their facts and the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "MemberPreview.h"
#include "Sounds.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::TPreview;

// Builds small WAVE files in memory and checks what the preview makes of them. Bytes go through
// Preview into MakePreview, as an archive member would, and come back either as a decoded clip
// with its facts or as a hex dump with a reason; Refusal asks the header reader alone. Most tests
// are tables whose rows carry the file and the exact strings or samples expected, so a change of
// wording in the preview shows up here. The last test calls the two G.711 decoders directly, code
// by code.
TPreview Preview(const std::string& name, const Bytes& bytes, bool complete = true) {
    kelvorn_ui::TArchiveRow row;
    row.Index = 5;
    row.Stored = row.Shown = name;
    row.Size = static_cast<std::int32_t>(bytes.size());
    return kelvorn_ui::MakePreview(row, bytes, complete, false, JFLFile::TJFLNames("UTF-8"));
}

// Gives the header reader's own words, without the "Not played: " that the preview puts before
// them. The parsed header is dropped, since only the reason matters here.
std::string Refusal(const Bytes& bytes) {
    kelvorn_ui::TWaveHeader header;
    return kelvorn_ui::ReadWaveHeader(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), header);
}

// Copies the values as they lie in memory, so the bytes match a WAVE's little-endian samples only
// on a little-endian host. T has to be named by the caller, because a braced list does not tell
// it, and must be a type that memcpy may copy.
template <class T>
Bytes AsBytes(const std::vector<T>& values) {
    Bytes b(values.size() * sizeof(T));
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// Each row is one encoding with values at its edges. Lengths are frames over rate: four mono
// frames at 3 Hz make 1.333 s.
TEST(SoundMember, EachEncodingDecodesToItsSamples) {
    // NaN compares false with both clipping bounds, so it needs an answer of its own: the float
    // row expects 0 for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* label;
        // Filled in the order tag, channels, rate, bits, block alignment, sub-format, valid bits.
        // {1, 2, 1, 24, -1, 1, 20} is thus stereo at 1 Hz, 24 bits with 20 valid, its alignment
        // worked out as 2 * 3 = 6.
        Format format;
        Bytes data;
        // Interleaved 16-bit results. 8-bit 0xFF gives (255 - 128) * 256 = 32512; 24-bit FF FF 80
        // is 0x80FFFF, whose top 16 bits 0x80FF are -32513; float 0.5 gives 0.5 * 32767 rounded,
        // 16384, so -1.0 ends at -32767 and not -32768.
        std::vector<std::int16_t> samples;
        // The byte count is that of the data chunk and the length that of whole frames: 5 bytes of
        // 16-bit stereo are told as 5 bytes, yet last one frame of 4 bytes.
        std::string facts;
    } cases[] = {
        {"8-bit PCM is unsigned",
         {1, 1, 4, 8},
         {0x00, 0x80, 0xFF, 0x81},
         {-32768, 0, 32512, 256},
         "8-bit PCM, 4 Hz, mono, 1.000 s, 4 bytes of samples"},
        {"16-bit PCM, stereo",
         {1, 2, 2, 16},
         Samples16({1, -1, -32768, 32767}),
         {1, -1, -32768, 32767},
         "16-bit PCM, 2 Hz, stereo, 1.000 s, 8 bytes of samples"},
        {"24-bit PCM keeps its top 16 bits",
         {1, 1, 2, 24},
         {0x11, 0x22, 0x33, 0xFF, 0xFF, 0x80},
         {0x3322, -32513},
         "24-bit PCM, 2 Hz, mono, 1.000 s, 6 bytes of samples"},
        {"32-bit PCM",
         {1, 1, 2, 32},
         {0, 0, 0, 0x40, 0xFF, 0xFF, 0x00, 0xC0},
         {16384, -16384},
         "32-bit PCM, 2 Hz, mono, 1.000 s, 8 bytes of samples"},
        {"12-bit PCM in two bytes, aligned to the top",
         {1, 1, 1, 12},
         {0xF0, 0x7F},
         {32752},
         "12-bit PCM, 1 Hz, mono, 1.000 s, 2 bytes of samples"},
        {"32-bit float, clipped, NaN silent",
         {3, 2, 2, 32},
         AsBytes<float>({0.5f, -1.0f, 2.0f, nan}),
         {16384, -32767, 32767, 0},
         "32-bit float, 2 Hz, stereo, 1.000 s, 16 bytes of samples"},
        {"64-bit float",
         {3, 1, 1, 64},
         AsBytes<double>({-0.25}),
         {-8192},
         "64-bit float, 1 Hz, mono, 1.000 s, 8 bytes of samples"},
        {"mu-law",
         {7, 1, 4, 8},
         {0xFF, 0x00, 0x80, 0x7F},
         {0, -32124, 32124, 0},
         "8-bit mu-law, 4 Hz, mono, 1.000 s, 4 bytes of samples"},
        {"A-law",
         {6, 2, 2, 8},
         {0xD5, 0x55, 0xAA, 0x2A},
         {8, -8, 32256, -32256},
         "8-bit A-law, 2 Hz, stereo, 1.000 s, 4 bytes of samples"},
        {"extensible 24-bit PCM with 20 valid bits",
         {1, 2, 1, 24, -1, 1, 20},
         {0x00, 0x00, 0x80, 0xF0, 0xFF, 0x7F},
         {-32768, 32767},
         "24-bit PCM, 1 Hz, stereo, 1.000 s, 6 bytes of samples"},
        {"extensible float",
         {1, 1, 2, 32, -1, 3},
         AsBytes<float>({0.25f, -0.25f}),
         {8192, -8192},
         "32-bit float, 2 Hz, mono, 1.000 s, 8 bytes of samples"},
        {"six channels",
         {1, 6, 1, 16},
         Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         "16-bit PCM, 1 Hz, 6 channels, 2.000 s, 24 bytes of samples"},
        {"a part frame at the end is left",
         {1, 2, 1, 16},
         {1, 0, 2, 0, 3},
         {1, 2},
         "16-bit PCM, 1 Hz, stereo, 1.000 s, 5 bytes of samples"},
        {"an odd rate",
         {1, 1, 3, 16},
         Samples16({7, 8, 9, 10}),
         {7, 8, 9, 10},
         "16-bit PCM, 3 Hz, mono, 1.333 s, 8 bytes of samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TPreview p = Preview("s.wav", Wave(c.format, c.data));
        // An ASSERT leaves the whole test, so the pointers below are not followed for a refused
        // sound; the note printed with it tells why it was refused.
        ASSERT_EQ(p.Kind, TPreview::kSound) << p.Note;
        EXPECT_EQ(p.SoundFacts, c.facts);
        EXPECT_EQ(p.Note, "");
        ASSERT_TRUE(p.Sound && p.Wave);
        EXPECT_EQ(p.Sound->Samples, c.samples);
        EXPECT_EQ(p.Sound->Channels, c.format.Channels);
        EXPECT_EQ(p.Sound->Rate, c.format.Rate);
        // The waveform's summary and the clip must count the same frames, not samples: twelve
        // samples in six channels are two frames.
        EXPECT_EQ(p.Wave->Frames, p.Sound->Frames());
    }
}

// The rows differ in layout but share one format and mostly one sound, so a wrong step from chunk
// to chunk shows as missing or foreign samples.
TEST(SoundMember, ChunksAreWalkedAsRiffLaysThem) {
    // A frame is one sample of 2 bytes, which lets a 3-byte data chunk end in the middle of one.
    const Format mono{1, 1, 2, 16};
    const Bytes fmt = Chunk("fmt ", FormatBody(mono));
    const Bytes data = Chunk("data", Samples16({100, -100, 200}));
    const struct {
        const char* label;
        Bytes wave;
        std::vector<std::int16_t> samples;
        // Only a data chunk that is itself cut earns a note. A wrong RIFF size, or a cut chunk
        // after the sound, leaves it empty.
        std::string note;
    } cases[] = {
        {"odd chunks padded before the sound",
         Riff({Chunk("LIST", ToBytes("abc")), fmt, Chunk("junk", ToBytes("x")), data}),
         {100, -100, 200},
         ""},
        {"the data before the format", Riff({data, fmt}), {100, -100, 200}, ""},
        {"a second data chunk is not the sound",
         Riff({fmt, data, Chunk("data", Samples16({1}))}),
         {100, -100, 200},
         ""},
        {"bytes after the RIFF's own size are none of its chunks",
         Concat({Riff({fmt, data}), Chunk("LIST", Bytes(3000, 1), 0xFFFFFF)}),
         {100, -100, 200},
         ""},
        {"a RIFF longer than the file", Riff({fmt, data}, 0xFFFFFFFF), {100, -100, 200}, ""},
        {"a chunk past the end after the sound",
         Riff({fmt, data, Chunk("LIST", ToBytes("ab"), 5000)}),
         {100, -100, 200},
         ""},
        {"an odd last chunk without its pad byte",
         [&] {
             Bytes b = Riff({fmt, data, Chunk("note", ToBytes("a"))});
             // Chunk padded the 1-byte body to even size; this takes the pad byte off again.
             b.pop_back();
             // The RIFF size still counts the byte just removed. It is set to the new length less
             // the 8 bytes of id and size, here 59 - 8 = 51, so that the missing pad byte is the
             // only oddity and this is not a RIFF longer than its file.
             Put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
             return b;
         }(),
         {100, -100, 200},
         ""},
        {"a cut data chunk plays what it holds",
         Riff({fmt, Chunk("data", Samples16({5, 6, 7}), 4000)}),
         {5, 6, 7},
         "Its data chunk says 4000 bytes; the member holds 6 of them"},
        {"a data chunk cut inside a frame",
         [&] {
             Bytes b = Riff({fmt, Chunk("data", Bytes{5, 0, 6}, 0xFFFFFFFF)});
             // Left in place, it would count as sound: the member would hold 4 bytes and play a
             // second sample, 6, where 3 bytes give only the 5.
             b.pop_back();  // the pad byte
             return b;
         }(),
         {5},
         "Its data chunk says 4294967295 bytes; the member holds 3 of them"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TPreview p = Preview("s.wav", c.wave);
        ASSERT_EQ(p.Kind, TPreview::kSound) << p.Note;
        EXPECT_EQ(p.Sound->Samples, c.samples);
        EXPECT_EQ(p.Note, c.note);
    }
}

// Each file breaks one rule, and the exact text shows that this rule stopped it and not a later
// one. The fmt size 0xFFFFFFF0 also tests the arithmetic: added to the body's offset 20 in 32 bits
// it would wrap to 4 and seem to lie inside the file.
TEST(SoundMember, HostileHeadersAreRefusedBeforeAnySampleIsRead) {
    // Named because the loop below also compares with it, to pick out the files that do not start
    // as a WAVE.
    const std::string kNoWave = "it does not start as a WAVE file does";
    // Its frames are 2 channels * 2 bytes = 4 bytes, the block alignment that the rows with a
    // wrong one are measured against.
    const Format stereo{1, 2, 8000, 16};
    const Bytes data = Chunk("data", Samples16({1, 2, 3, 4}));
    const auto withFormat = [&](const Format& f) { return Wave(f, Samples16({1, 2, 3, 4})); };
    // Makes a valid file and overwrites one field at offset `at`. The offsets of WaveField hold
    // because Wave puts the fmt chunk first. `wide` must match the field: a 32-bit write to
    // Channels at 22 would also wipe the low half of Rate at 24.
    const auto with = [&](std::size_t at, std::uint32_t v, bool wide = false,
                          const Format& f = Format{1, 2, 8000, 16}) {
        Bytes b = withFormat(f);
        if (wide)
            Put32(b, at, v);
        else
            Put16(b, at, static_cast<std::uint16_t>(v));
        return b;
    };
    const struct {
        const char* label;
        Bytes wave;
        std::string refusal;
    } cases[] = {
        {"no WAVE", ToBytes(std::string_view("RIFF\x04\0\0\0AVI LIST", 16)), kNoWave},
        {"cut inside the RIFF header", ToBytes(std::string_view("RIFF\x04\0\0\0WAV", 11)), kNoWave},
        {"a RIFF too small for its form", with(WaveField::RiffSize, 2, true),
         "its RIFF size 2 cannot hold a WAVE"},
        {"a RIFF that ends before its chunks", with(WaveField::RiffSize, 4, true),
         "it has no fmt chunk"},
        {"a format past the end", with(WaveField::FmtSize, 0xFFFFFFF0, true),
         "its fmt chunk of 4294967280 bytes runs past the end of the file"},
        {"a chunk past the end before the sound",
         Riff({Chunk("LIST", ToBytes("ab"), 1000), Chunk("fmt ", FormatBody(stereo)), data}),
         "its chunk \"LIST\" of 1000 bytes runs past the end of the file"},
        {"a chunk of no letters past the end",
         Riff({Chunk("fmt ", FormatBody(stereo)),
               Chunk(std::string_view("\x01\x02\x03\x04", 4), Bytes{}, 0x7FFFFFFF)}),
         "its chunk of id 01 02 03 04 of 2147483647 bytes runs past the end of the file"},
        {"no format", Riff({data}), "it has no fmt chunk"},
        {"no data", Riff({Chunk("fmt ", FormatBody(stereo))}), "it has no data chunk"},
        {"a short format",
         [&] {
             Bytes body = FormatBody(stereo);
             // Cut before Chunk measures it, so the chunk honestly says 14 bytes and is refused as
             // too short, not as running past the end. The two bytes lost are the bits per sample.
             body.resize(14);
             return Riff({Chunk("fmt ", body), data});
         }(),
         "its fmt chunk is 14 bytes, too short for a format"},
        {"no channels", with(WaveField::Channels, 0), "its format has no channels"},
        {"no rate", with(WaveField::Rate, 0, true), "its format has a rate of 0 Hz"},
        {"no block alignment", with(WaveField::BlockAlign, 0),
         "its format has a block alignment of 0"},
        {"a block alignment too small", with(WaveField::BlockAlign, 3),
         "a block alignment of 3 for 2 channels of 16 bits"},
        {"a block alignment too large", with(WaveField::BlockAlign, 0xFFFF),
         "a block alignment of 65535 for 2 channels of 16 bits"},
        {"many channels for the block", with(WaveField::Channels, 0xFFFF),
         "a block alignment of 4 for 65535 channels of 16 bits"},
        {"0-bit PCM", with(WaveField::Bits, 0), "0-bit PCM samples"},
        {"40-bit PCM", with(WaveField::Bits, 40), "40-bit PCM samples"},
        {"16-bit float", withFormat({3, 1, 8000, 16}), "16-bit float samples"},
        {"16-bit mu-law", withFormat({7, 1, 8000, 16}), "16-bit mu-law samples"},
        {"an extensible format cut short",
         [&] {
             Bytes body = FormatBody({1, 2, 8000, 16, -1, 1});
             // Of the 40 bytes, 24 keep everything up to the speaker mask and lose the sub-format
             // that follows. The extra size inside still says 22, so the reader has to go by the
             // chunk's real size too.
             body.resize(24);
             return Riff({Chunk("fmt ", body), data});
         }(),
         "its extensible format is cut short"},
        {"an extensible format with no room for its sub-format",
         with(WaveField::ExtraSize, 10, false, {1, 2, 8000, 16, -1, 1}),
         "its extensible format is cut short"},
        {"more valid bits than bits",
         with(WaveField::ValidBits, 17, false, {1, 2, 8000, 16, -1, 1}),
         "17 valid bits in samples of 16 bits"},
        {"a sub-format of another kind",
         with(WaveField::SubFormat + 4, 0x12345678, true, {1, 2, 8000, 16, -1, 1}),
         "its extensible format names a sub-format of no known kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.wave), c.refusal);
        // Under any name: a file that starts as a WAVE is taken for a sound.
        for (const char* name : {"x.wav", "x.dat"}) {
            const TPreview p = Preview(name, c.wave);
            EXPECT_EQ(p.Kind, TPreview::kHex);
            // A file without the RIFF and WAVE marks is held to be a sound only for its .wav name.
            // As x.dat it is just another member, so its note is not checked.
            if (c.refusal != kNoWave || std::string(name) == "x.wav") {
                EXPECT_EQ(p.Note, "Not played: " + c.refusal);
            }
            EXPECT_EQ(p.SoundFacts, "");
            // No clip may be left behind by a refusal, or the window could offer to play it.
            EXPECT_FALSE(p.Sound);
        }
    }
}

// Here the headers mostly read well, so the facts are shown beside the reason. The last two rows
// have empty facts: a member read only in part, and a file that is no WAVE.
TEST(SoundMember, SoundsNotPlayedShowTheirFactsWhyAndTheirBytes) {
    // FormatBody fills this field with rate * block alignment, which is far off for a compressed
    // format: 11025 * 512 would make 600 bytes last 0.000 s. With 11100 they last 600 / 11100 =
    // 0.054 s, and with 0 no length can be told.
    const auto withBytesPerSecond = [](Bytes b, std::uint32_t n) {
        Put32(b, WaveField::BytesPerSecond, n);
        return b;
    };
    // The fact chunk holds 0x5622 = 22050 frames, one second at 22050 Hz. Bytes a second would
    // give 2048 / (22050 * 1024), shown as 0.000 s, so the expected 1.000 s can only come from the
    // fact chunk.
    const Bytes adpcm =
        Riff({Chunk("fmt ", FormatBody({2, 1, 22050, 4, 1024})),
              Chunk("fact", Bytes{0x22, 0x56, 0, 0}), Chunk("data", Bytes(2048, 7))});
    const struct {
        const char* label;
        std::string name;
        Bytes wave;
        // False stands for a member of which only the start was read; even a well-formed header
        // then gives no facts.
        bool complete;
        std::string facts, note;
    } cases[] = {
        {"ADPCM, its length from its fact chunk", "a.wav", adpcm, true,
         "4-bit Microsoft ADPCM, 22050 Hz, mono, 1.000 s, 2048 bytes of samples",
         "Not played: Kelvorn does not decode Microsoft ADPCM"},
        {"IMA ADPCM under another name", "a.snd",
         withBytesPerSecond(Riff({Chunk("fmt ", FormatBody({0x11, 2, 11025, 4, 512})),
                                  Chunk("data", Bytes(600, 1))}),
                            11100),
         true, "4-bit IMA ADPCM, 11025 Hz, stereo, 0.054 s, 600 bytes of samples",
         "Not played: Kelvorn does not decode IMA ADPCM"},
        {"MPEG of no bits, its length from its bytes a second", "m.wav",
         Riff({Chunk("fmt ", FormatBody({0x55, 2, 44100, 0, 1})), Chunk("data", Bytes(22050, 1))}),
         true, "MPEG layer 3, 44100 Hz, stereo, 0.500 s, 22050 bytes of samples",
         "Not played: Kelvorn does not decode MPEG layer 3"},
        {"an unknown format, no length told", "u.wav",
         withBytesPerSecond(Riff({Chunk("fmt ", FormatBody({0x1234, 1, 8000, 0, 1})),
                                  Chunk("data", Bytes(10, 1))}),
                            0),
         true, "format 0x1234, 8000 Hz, mono, of a length not told, 10 bytes of samples",
         "Not played: Kelvorn does not decode format 0x1234"},
        {"nine channels", "n.wav", Wave({1, 9, 8000, 8}, Bytes(18, 128)), true,
         "8-bit PCM, 8000 Hz, 9 channels, 0.000 s, 18 bytes of samples",
         "Not played: 9 channels, more than the 8 Kelvorn plays"},
        {"a rate above any device's", "r.wav", Wave({1, 1, 800000, 8}, Bytes(8, 128)), true,
         "8-bit PCM, 800000 Hz, mono, 0.000 s, 8 bytes of samples",
         "Not played: a rate of 800000 Hz, above the 768000 Kelvorn plays"},
        {"no samples", "e.wav", Wave({1, 2, 8000, 16}, Bytes{1, 2, 3}), true,
         "16-bit PCM, 8000 Hz, stereo, 0.000 s, 3 bytes of samples",
         "Not played: it holds no samples"},
        {"only its start read", "s.wav", Wave({1, 1, 8000, 16}, Bytes(100, 0)), false, "",
         "Not played: only its start was read"},
        {"a .wav that is none", "b.wav", Distinct(40), true, "",
         "Not played: it does not start as a WAVE file does"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TPreview p = Preview(c.name, c.wave, c.complete);
        EXPECT_EQ(p.Kind, TPreview::kHex);
        EXPECT_EQ(p.SoundFacts, c.facts);
        EXPECT_EQ(p.Note, c.note);
        // The dump covers the whole member, headers included, and not just the data chunk.
        EXPECT_EQ(p.Text, kelvorn_ui::HexDump(std::string_view(
                              reinterpret_cast<const char*>(c.wave.data()), c.wave.size())));
        EXPECT_FALSE(p.Sound);
    }
}

TEST(SoundMember, GSevenElevenSamplesGrowWithTheirCodes) {
    // Every code decodes to a sample whose sign is the code's top bit (mu-law's 0x7F and 0xFF
    // are both zero), and magnitudes never shrink as the code's magnitude grows: a wrong
    // segment or a shift off by one breaks the order somewhere.
    for (int sign : {0x00, 0x80}) {
        // Starting below zero lets the first magnitude pass the strict comparison even when it is
        // 0, as mu-law's is. Both start afresh for each sign.
        int lastMu = -1, lastA = -1;
        // Mu-law codes are stored inverted, so the magnitude grows as the low seven bits fall:
        // with the top bit set, 0xFF is 0 and 0x80 is 32124.
        for (int m = 0x7F; m >= 0; --m) {
            const int mu = kelvorn_ui::MuLawSample(static_cast<std::uint8_t>(sign | m));
            EXPECT_TRUE(mu == 0 || (mu > 0) == (sign != 0)) << m;
            // Strictly greater: two neighbouring codes that decode alike fail as well.
            EXPECT_GT(std::abs(mu), lastMu) << m;
            lastMu = std::abs(mu);
        }
        // Counts up through the true magnitudes and inverts each into its code. With the top bit
        // set, 0 becomes 0xD5, which decodes to 8, and 0x7F becomes 0xAA, which decodes to 32256.
        for (int m = 0; m <= 0x7F; ++m) {
            // A-law inverts every other bit of the magnitude.
            const int a = kelvorn_ui::ALawSample(static_cast<std::uint8_t>(sign | (m ^ 0x55)));
            // No exception for zero is needed as for mu-law, since A-law's smallest magnitude is
            // 8.
            EXPECT_EQ(a > 0, sign != 0) << m;
            EXPECT_GT(std::abs(a), lastA) << m;
            lastA = std::abs(a);
        }
    }
}

}  // namespace
}  // namespace kelvorn_test
