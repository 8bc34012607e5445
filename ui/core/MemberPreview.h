// What the archive window's preview pane shows of a member, decided without a toolkit: a
// bitmap as a picture (its header checked here before any decoder sees it), a WAVE sound as
// its waveform, decoded for playing (SoundMember.h), text, or a hex dump, with a line of facts.
// Nothing in a member's bytes can make this fail: what is not a sound picture, a sound or text
// is shown as bytes, and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ArchiveRows.h"
#include "SoundMember.h"
#include "Waveform.h"
#include "jfl/NameEncoding.h"

namespace kelvorn_ui {

// A member larger than this is not decoded for the pane unless the user asks for it.
inline constexpr std::int64_t kPreviewLimit = 64 * 1024 * 1024;
// Text is looked for in this much of a member, and a hex dump shows this much.
inline constexpr std::size_t kProbeBytes = 64 * 1024;
// The pane shows at most this much of a text.
inline constexpr std::size_t kTextShown = 1024 * 1024;

struct TPreview {
    enum TKind {
        kNothing,   // no member, or more than one, selected
        kPicture,   // Bytes: a bitmap file whose header holds together
        kSound,     // Sound, Wave, SoundFacts: a WAVE sound decoded for playing
        kText,      // Text: the member as text
        kHex,       // Text: a hex dump of the member's start
        kTooLarge,  // nothing decoded: over kPreviewLimit (the pane offers to show it anyway)
        kFailed,    // Text: why the member could not be read
    } Kind = kNothing;
    std::int32_t Entry = -1;
    std::string Facts;  // one line: sizes, ratio, offset, name bytes, damage
    std::string Note;   // why a bitmap or a sound shows as bytes, or that only a part shows
    std::string Text;
    std::vector<std::uint8_t> Bytes;  // kPicture
    // A WAVE's encoding, rate, channels, bits, length and size (WaveFacts): kSound, and kHex
    // for a sound that is not played (Note says why).
    std::string SoundFacts;
    // kSound: the samples, for the sound output, and their summary, for DrawWave at the pane's
    // width. Shared: copies of a preview and a sound playing hold the same samples.
    std::shared_ptr<const TSoundClip> Sound;
    std::shared_ptr<const TWaveSummary> Wave;
};

// Why `bytes` are no bitmap to hand to a decoder ("" when they are): a BMP of 1, 4, 8, 16, 24 or
// 32 bits, uncompressed, RLE8, RLE4 or with bit fields, whose header, palette and pixels lie
// within the bytes and whose size stays within what a window can show.
std::string BitmapRefusal(std::string_view bytes);

// The preview of a member's decoded bytes (`complete`: all of them, else its start only; read
// as text with `names`). `endedEarly`: its data ran out before its end mark.
TPreview MakePreview(const TArchiveRow& row, std::vector<std::uint8_t> bytes, bool complete,
                     bool endedEarly, const JFLFile::TJFLNames& names);
// What the pane shows of a member it does not decode (kTooLarge).
TPreview TooLargePreview(const TArchiveRow& row);

// "Stored 1204 bytes, unpacked 5678 bytes (21.2%), at offset 873; name 61 2E 62 6D 70" and, for
// a damaged member, "; " and what is wrong. `length` -1: not known.
std::string FactsOf(const TArchiveRow& row, std::int64_t length);

// "00000000  48 65 6C 6C 6F 0A ...  |Hello.|": 16 bytes a line, an offset column, and the
// bytes that are printable ASCII beside.
std::string HexDump(std::string_view bytes);

}  // namespace kelvorn_ui
