/*
 * Chooses how a member is shown and builds that preview from its bytes. MakePreview tries a
 * picture, then a sound, then text, and falls back to a hex dump. Pictures and sounds are checked
 * against their headers first, and a refusal becomes the preview's note. FactsOf supplies the line
 * of sizes and offset that accompanies the preview, also for members too large to be shown
 * unasked.
 */
#include "MemberPreview.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

namespace {

using JFLFile::Concat;

// Reads four bytes, lowest first; the caller makes sure that at + 3 lies inside. Going through
// unsigned char keeps a byte above 7F from being sign-extended over the higher ones.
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

// Folds ASCII capitals in the name alone, so `tail` must be given in lower case.
bool EndsWithCaseBlind(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = name[name.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// The BMP format's numbers.
constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;  // BITMAPCOREHEADER, 16-bit sizes and 3-byte colours
constexpr std::uint32_t kInfoHeader = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
// A picture larger than this is not handed to a decoder: 8192 x 8192.
constexpr std::uint64_t kMostPixels = 64ull * 1024 * 1024;
constexpr std::int64_t kLargestSide = 32767;

// A WAVE member as a sound to play: true when it is one (p is then a kSound preview), else
// false with `refusal` saying why it is not played (and SoundFacts when its header was read).
bool PreviewSound(std::string_view all, bool complete, TPreview& p, std::string& refusal) {
    TWaveHeader header;
    // ReadWaveHeader needs the whole member, so a partly read one is refused before its header is
    // looked at. An empty refusal means no objection so far.
    refusal = complete ? ReadWaveHeader(all, header) : "only its start was read";
    if (refusal.empty()) {
        p.SoundFacts = WaveFacts(header);
        refusal = WaveRefusal(header);
    }
    if (!refusal.empty()) return false;
    // The summary is made from the clip before the pointer to it is moved into the preview.
    auto clip = std::make_shared<TSoundClip>(DecodeWave(all, header));
    p.Wave = std::make_shared<TWaveSummary>(SummarizeWave(*clip));
    p.Sound = std::move(clip);
    p.Kind = TPreview::kSound;
    if (header.Cut())
        p.Note =
            Concat("Its data chunk says ",
                   JFLFile::Plural(static_cast<std::int64_t>(header.DataSaid), "byte", "bytes"),
                   "; the member holds ", header.DataBytes, " of them");
    return true;
}

}  // namespace

// Returns why the bytes are not taken as a bitmap, or an empty string when they are. The checks
// build on each other: the header's size is known to fit before its fields are read, and the
// dimensions are bounded before they are multiplied.
std::string BitmapRefusal(std::string_view b) {
    // 18 bytes are the least needed: the 14 of the file header and the 4 that give the size of the
    // next header.
    if (b.size() < kFileHeader + 4 || b[0] != 'B' || b[1] != 'M')
        return "it does not start as a bitmap file does";
    const std::uint32_t offBits = U32(b, 10);
    const std::uint32_t headerSize = U32(b, kFileHeader);
    const bool core = headerSize == kCoreHeader;
    if (!core && headerSize != kInfoHeader && headerSize != 52 && headerSize != 56 &&
        headerSize != 108 && headerSize != 124)
        return Concat("its header size ", headerSize, " is none of a bitmap's");
    if (b.size() < kFileHeader + headerSize) return "the file ends inside its header";
    const std::size_t h = kFileHeader;
    std::int64_t width, height;
    std::uint16_t planes, bits;
    std::uint32_t compression = kRgb, colours = 0;
    if (core) {
        width = U16(b, h + 4);
        height = U16(b, h + 6);
        planes = U16(b, h + 8);
        bits = U16(b, h + 10);
    } else {
        // Width and height are signed in this header: a negative height means rows stored from the
        // top down. The wider type also lets the lowest 32-bit value be negated below without
        // overflow.
        width = static_cast<std::int32_t>(U32(b, h + 4));
        height = static_cast<std::int32_t>(U32(b, h + 8));
        planes = U16(b, h + 12);
        bits = U16(b, h + 14);
        compression = U32(b, h + 16);
        colours = U32(b, h + 32);
    }
    if (planes != 1) return Concat(planes, " planes, not 1");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Concat(bits, " bits a pixel");
    if (core && (bits == 16 || bits == 32)) return Concat(bits, " bits a pixel in an old header");
    const std::int64_t rows = height < 0 ? -height : height;
    if (width < 1 || width > kLargestSide || rows < 1 || rows > kLargestSide)
        return Concat("a size of ", width, " x ", height, " pixels");
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows) > kMostPixels)
        return Concat(width, " x ", rows, " pixels, more than a preview shows");

    std::uint64_t masks = 0;
    switch (compression) {
        case kRgb:
            break;
        case kRle8:
        case kRle4:
            if (bits != (compression == kRle8 ? 8 : 4))
                return Concat("run-length compression for ", bits, " bits a pixel");
            if (height < 0) return "run-length compression from the top down";
            break;
        case kBitFields:
            if (bits != 16 && bits != 32) return Concat("bit fields for ", bits, " bits a pixel");
            // With the 40-byte header three 4-byte masks follow it, which pushes the palette back
            // by 12 bytes.
            if (headerSize == kInfoHeader) masks = 12;  // else the header holds them
            break;
        default:
            return Concat("compression ", compression, ", which is no bitmap's own");
    }
    const std::uint64_t most = bits <= 8 ? (1u << bits) : 256;
    if (colours > most) return Concat(colours, " colours for ", bits, " bits a pixel");
    // Up to 8 bits a pixel, a count of 0 means the full palette: 256 colours for 8 bits. Above
    // that, 0 means none.
    const std::uint64_t paletteColours = bits <= 8 && colours == 0 ? most : colours;
    const std::uint64_t palette = paletteColours * (core ? 3 : 4);
    // The first place where pixels can start. An 8-bit picture with a 40-byte header and a colour
    // count of 0 gives 14 + 40 + 0 + 256 * 4 = 1078; a smaller offBits would point into the
    // headers or the palette.
    const std::uint64_t pixelsFrom = kFileHeader + headerSize + masks + palette;
    if (pixelsFrom > b.size()) return "the file ends inside its palette";
    if (offBits < pixelsFrom || offBits >= b.size())
        return Concat("its pixels are said to start at ", offBits, ", outside the file");
    if (compression == kRgb || compression == kBitFields) {
        // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31)
        // / 32 is 4, so a row takes 16 bytes. Run-length rows have no fixed length and are not
        // measured here.
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        if (offBits + stride * static_cast<std::uint64_t>(rows) > b.size())
            return "the file ends before its last row of pixels";
    }
    return "";
}

std::string HexDump(std::string_view bytes) {
    std::string dump;
    // A row takes 78 characters: 9 for the offset and its space, 48 for the bytes, 3 up to the
    // bar, 16 of text, and the closing bar with the line break.
    dump.reserve(bytes.size() / 16 * 78 + 80);
    char line[96];
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        int n = std::snprintf(line, sizeof line, "%08zX ", at);
        std::string ascii;
        for (std::size_t k = 0; k < 16; ++k) {
            if (at + k < bytes.size()) {
                const auto c = static_cast<unsigned char>(bytes[at + k]);
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %02X", c);
                ascii += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
            } else {
                // Blanks as wide as a byte keep the text column in line on a short last row.
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "   ");
            }
        }
        dump.append(line, static_cast<std::size_t>(n));
        dump += "  |" + ascii + "|\n";
    }
    return dump;
}

// A negative length stands for an unknown one and leaves out the unpacked size. The ratio is
// stored to unpacked, so 50 bytes for 200 read "(25.0%)"; a length of 0 gets none, which avoids
// dividing by it.
std::string FactsOf(const TArchiveRow& row, std::int64_t length) {
    const std::int64_t stored = row.StoredBytes();
    std::string facts = Concat("Stored ", JFLFile::Plural(stored, "byte", "bytes"));
    if (length >= 0) {
        facts += Concat(", unpacked ", JFLFile::Plural(length, "byte", "bytes"));
        if (length > 0) {
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, " (%.1f%%)",
                          100.0 * static_cast<double>(stored) / static_cast<double>(length));
            facts += ratio;
        }
    }
    facts += Concat(", at offset ", row.Offset, "; name ", JFLFile::HexBytes(row.Stored));
    if (row.Damaged) facts += "; " + row.State;
    return facts;
}

TPreview TooLargePreview(const TArchiveRow& row) {
    TPreview p;
    p.Kind = TPreview::kTooLarge;
    p.Entry = row.Index;
    p.Facts = FactsOf(row, row.Length);
    p.Text = Concat("Larger than ", kPreviewLimit / (1024 * 1024), " MiB: not shown unless asked");
    return p;
}

// `complete` tells whether `bytes` is the whole member. If so, its size is the unpacked length in
// the facts; if not, the length from the row is used, and neither picture nor sound is tried.
TPreview MakePreview(const TArchiveRow& row, std::vector<std::uint8_t> bytes, bool complete,
                     bool endedEarly, const JFLFile::TJFLNames& names) {
    TPreview p;
    p.Entry = row.Index;
    p.Facts = FactsOf(row, complete ? static_cast<std::int64_t>(bytes.size()) : row.Length);
    if (endedEarly && !row.Damaged) p.Facts += "; its data ends early";
    // Both views look into `bytes`, which is therefore not moved until the picture branch is about
    // to return.
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view start = all.substr(0, kProbeBytes);

    const bool bitmapNamed = EndsWithCaseBlind(row.Stored, ".bmp");
    if (bitmapNamed || all.substr(0, 2) == "BM") {
        const std::string refusal =
            complete ? BitmapRefusal(all) : std::string("only its start was read");
        if (refusal.empty()) {
            p.Kind = TPreview::kPicture;
            p.Bytes = std::move(bytes);
            return p;
        }
        // A refusal is noted just for a member named as a bitmap. Another that merely begins with
        // "BM" goes on to the sound and text tests without a note.
        if (bitmapNamed) p.Note = "Not shown as a picture: " + refusal;
    }

    const bool sound = EndsWithCaseBlind(row.Stored, ".wav") || LooksLikeWave(all);
    if (sound) {
        std::string refusal;
        if (PreviewSound(all, complete, p, refusal)) return p;
        // A note already made about the picture is kept.
        if (p.Note.empty()) p.Note = "Not played: " + refusal;
    }

    const bool textNamed =
        EndsWithCaseBlind(row.Stored, ".txt") || EndsWithCaseBlind(row.Stored, ".ifc");
    // A refused bitmap by name, or a refused sound, goes straight to the hex dump. A text name is
    // enough even when the start holds a zero byte; other members need a start without one that
    // also decodes as text.
    if (!bitmapNamed && !sound && (textNamed || start.find('\0') == std::string_view::npos)) {
        // Text: what decodes, with the bytes that do not as escapes; the start decides, and a
        // character cut at its end does not count against it.
        const std::size_t cut =
            start.size() < all.size() ? std::min<std::size_t>(3, start.size()) : 0;
        if (textNamed || JFLFile::ShowJFLText(start.substr(0, start.size() - cut), names).IsText) {
            p.Kind = TPreview::kText;
            // The probe decides the kind, but the text shown is taken from the whole and has its
            // own limit.
            const std::string_view shown = all.substr(0, kTextShown);
            p.Text = JFLFile::ShowJFLText(shown, names).Text;
            if (shown.size() < all.size() || !complete)
                p.Note = Concat(
                    "The first ",
                    JFLFile::Plural(static_cast<std::int64_t>(shown.size()), "byte", "bytes"),
                    " of it");
            return p;
        }
    }
    p.Kind = TPreview::kHex;
    p.Text = HexDump(start);
    // The note on the shortened dump gives way to a refusal noted earlier.
    if (p.Note.empty() && start.size() < all.size())
        p.Note = Concat("The first ",
                        JFLFile::Plural(static_cast<std::int64_t>(start.size()), "byte", "bytes"),
                        " of it");
    return p;
}

}  // namespace kelvorn_ui
