// The preview pane's decisions: which members show as a picture, a sound, text or bytes, a
// bitmap's header checked before any decoder sees it, and the line of facts.
#include <gtest/gtest.h>

#include "MemberPreview.h"
#include "Sounds.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::TPreview;

// The size counts one less than the bytes stored: a row of size 99 is reported as "Stored 100
// bytes" by the facts test below. The index 3 and the offset 873 are fixed here because the tests
// look for them again, in the preview's Entry and in the line of facts.
kelvorn_ui::TArchiveRow Row(const std::string& name, std::int32_t size = 10) {
    kelvorn_ui::TArchiveRow row;
    row.Index = 3;
    row.Stored = name;
    row.Shown = name;
    row.Offset = 873;
    row.Size = size;
    return row;
}

// The names are read as UTF-8 throughout, which decides how a byte that is no UTF-8 shows in a
// text.
TPreview Preview(const std::string& name, const Bytes& bytes, bool complete = true) {
    return kelvorn_ui::MakePreview(Row(name), bytes, complete, false, JFLFile::TJFLNames("UTF-8"));
}

TEST(MemberPreview, EachMemberShowsAsWhatItIs) {
    const Bytes text = ToBytes("key=value\r\nother=2\r\n");
    // Content comes before the name for bitmaps and sounds: "pic.dat" is a picture and "step.dat"
    // a sound. A name that promises either without the bytes to match falls back to hex, with a
    // note saying why. A .txt stays text even with a stray byte in it, and so does an empty one.
    const struct {
        const char* label;
        std::string name;
        Bytes bytes;
        TPreview::TKind kind;
        std::string note;  // the start of it
    } cases[] = {
        {"8-bit bitmap", "a.bmp", Bitmap(5, 3, 8), TPreview::kPicture, ""},
        {"1-bit bitmap", "a.bmp", Bitmap(9, 2, 1), TPreview::kPicture, ""},
        {"4-bit bitmap", "a.bmp", Bitmap(3, 3, 4), TPreview::kPicture, ""},
        {"24-bit bitmap", "a.BMP", Bitmap(4, -2, 24), TPreview::kPicture, ""},
        {"32-bit bitmap", "a.bmp", Bitmap(2, 2, 32), TPreview::kPicture, ""},
        {"RLE8 bitmap", "a.bmp", Rle8Bitmap(7, 4, 0xFF, 2), TPreview::kPicture, ""},
        {"a bitmap under another name", "pic.dat", Bitmap(5, 3, 8), TPreview::kPicture, ""},
        {"a .bmp that is none", "b.bmp", ToBytes("not a picture"), TPreview::kHex,
         "Not shown as a picture: it does not start as a bitmap file does"},
        {"text by name", "c.ifc", text, TPreview::kText, ""},
        {"text by its bytes", "readme", text, TPreview::kText, ""},
        {"a .txt with bytes that are no text", "d.txt", ToBytes("ok\xFF"), TPreview::kText, ""},
        {"a sound", "s.WAV", Wave({}, Samples16({1, 2})), TPreview::kSound, ""},
        {"a sound under another name", "step.dat", Wave({}, Samples16({1, 2})), TPreview::kSound,
         ""},
        {"a .wav that is none", "e.wav", Distinct(300), TPreview::kHex,
         "Not played: it does not start as a WAVE file does"},
        {"bytes", "e.bin", Distinct(300), TPreview::kHex, ""},
        {"a NUL makes bytes", "f", Concat({ToBytes("abc"), Bytes{0}, ToBytes("def")}),
         TPreview::kHex, ""},
        {"empty", "g.txt", {}, TPreview::kText, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TPreview p = Preview(c.name, c.bytes);
        EXPECT_EQ(p.Kind, c.kind);
        // Only the start is compared, so a row with an empty note accepts whatever note the
        // preview has.
        EXPECT_EQ(p.Note.substr(0, c.note.size()), c.note);
        EXPECT_EQ(p.Entry, 3);
        // A picture carries the member's own bytes, unchanged and not yet decoded.
        if (p.Kind == TPreview::kPicture) {
            EXPECT_EQ(p.Bytes, c.bytes);
        }
    }
    // 0xFF can't occur in UTF-8, so it is written out as the four characters \xff while the bytes
    // around it stay readable.
    EXPECT_EQ(Preview("d.txt", ToBytes("ok\xFF")).Text, "ok\\xff");
    EXPECT_EQ(Preview("c.ifc", text).Text, "key=value\r\nother=2\r\n");
    // Three bytes under a .wav name: the hex column is padded to the width of a full line so that
    // the characters line up, and the NUL shows as a dot.
    EXPECT_EQ(Preview("e.wav", Bytes{'H', 'i', 0}).Text,
              "00000000  48 69 00                                         |Hi.|\n");
}

TEST(MemberPreview, HostileBitmapHeadersAreRefusedBeforeAnyDecoder) {
    const Bytes good = Bitmap(4, 4, 8);
    // Changes one field in a copy of the good bitmap, so a refusal can only come from that field.
    // Planes and bits a pixel are neighbouring 16-bit fields: a 32-bit write to the planes would
    // overwrite the bits as well, hence `wide` false for those two.
    const auto with = [&](std::size_t at, std::uint32_t v, bool wide = true) {
        Bytes b = good;
        if (wide)
            Put32(b, at, v);
        else
            Put16(b, at, static_cast<std::uint16_t>(v));
        return b;
    };
    const struct {
        const char* label;
        Bytes bytes;
        std::string refusal;
    } cases[] = {
        {"cut inside the header", Bytes(good.begin(), good.begin() + 30),
         "the file ends inside its header"},
        {"an unknown header size", with(BmpField::HeaderSize, 41),
         "its header size 41 is none of a bitmap's"},
        {"planes", with(BmpField::Planes, 3, false), "3 planes, not 1"},
        {"bits", with(BmpField::Bits, 7, false), "7 bits a pixel"},
        {"no width", with(BmpField::Width, 0), "a size of 0 x 4 pixels"},
        {"a huge width", with(BmpField::Width, 0x7FFFFFFF), "a size of 2147483647 x 4 pixels"},
        {"too many pixels",
         [&] {
             // The limit is on the product, here 900,000,000 pixels, so both sides have to grow;
             // `with` sets one field and the height is put into its result.
             Bytes b = with(BmpField::Width, 30000);
             Put32(b, BmpField::Height, 30000);
             return b;
         }(),
         "30000 x 30000 pixels, more than a preview shows"},
        {"RLE4 on 8 bits", with(BmpField::Compression, 2),
         "run-length compression for 8 bits a pixel"},
        {"a foreign compression", with(BmpField::Compression, 4),
         "compression 4, which is no bitmap's own"},
        {"too many colours", with(BmpField::ColoursUsed, 257), "257 colours for 8 bits a pixel"},
        {"pixels outside the file", with(BmpField::OffBits, 0xFFFFFF00),
         "its pixels are said to start at 4294967040, outside the file"},
        {"pixels inside the palette", with(BmpField::OffBits, 60),
         "its pixels are said to start at 60, outside the file"},
        {"rows missing", Bytes(good.begin(), good.end() - 1),
         "the file ends before its last row of pixels"},
        {"RLE from the top down",
         [&] {
             // A negative height means rows stored from the top down. Uncompressed pixels may be
             // stored so, as the 24-bit case of height -2 above shows, but run-length ones may
             // not.
             Bytes b = Rle8Bitmap(4, 2, 0xFF, 1);
             Put32(b, BmpField::Height, static_cast<std::uint32_t>(-2));
             return b;
         }(),
         "run-length compression from the top down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The length is passed along because a bitmap holds NUL bytes, which would end a plain C
        // string early. The refusal is compared whole here, not just its start.
        EXPECT_EQ(kelvorn_ui::BitmapRefusal(std::string_view(
                      reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size())),
                  c.refusal);
        // The same bytes through the whole preview: a refused header must end in the hex view and
        // never as a picture.
        EXPECT_EQ(Preview("x.bmp", c.bytes).Kind, TPreview::kHex);
    }
}

TEST(MemberPreview, FactsSayTheSizesTheOffsetAndTheNameBytes) {
    kelvorn_ui::TArchiveRow row = Row("a.bmp", 99);
    // 99 + 1 = 100 bytes stored against 400 unpacked gives the 25.0%; the name follows as its
    // stored bytes in hex.
    EXPECT_EQ(kelvorn_ui::FactsOf(row, 400),
              "Stored 100 bytes, unpacked 400 bytes (25.0%), at offset 873; name 61 2E 62 6D 70");
    row.Damaged = true;
    row.State = "its data ends early";
    // -1 stands for an unpacked length not known: both that length and the percentage drop out,
    // and the damaged row's state is added at the end.
    EXPECT_EQ(kelvorn_ui::FactsOf(row, -1),
              "Stored 100 bytes, at offset 873; name 61 2E 62 6D 70; its data ends early");
    // This preview is made from the row alone, without any of the member's bytes.
    EXPECT_EQ(kelvorn_ui::TooLargePreview(row).Kind, TPreview::kTooLarge);
}

}  // namespace
}  // namespace kelvorn_test
