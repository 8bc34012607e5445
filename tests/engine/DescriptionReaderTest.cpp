// Reading description files back, as a repack in the original order needs them.
#include <gtest/gtest.h>

#include "DescriptionReader.h"
#include "TestSupport.h"
#include "jfl/JFLCommands.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;

// Writes description files to the scratch folder and checks the entries or the error text that
// reading them gives. The first test takes the file from the unpacker's own writer, so writer and
// reader are held to one format; the others use handwritten text for lenient and for malformed
// input.
class DescriptionReader : public EngineTest {
  protected:
    // Reuses one path, so each call replaces the text of the call before.
    std::string Write(const std::string& text) {
        const std::string path = dir / "d.txt";
        WriteFile(path, ToBytes(text));
        return path;
    }
};

TEST_F(DescriptionReader, ReadsBackWhatUnpackingWrites) {
    const std::string archive = dir / "a.jfl";
    WriteFile(archive, ArchiveOfStreams(
                           {{"z.bmp", Bytes{0x80, 'z'}}, {"Z.BMP", {}}, {"a b", Bytes{1, 'x'}}}));
    const std::string described = dir / "described.txt";
    WithOpenArchive([&] { InitJFLForReading(archive); },
                    [&] { CreateJFLDescriptionInText(described); });

    const auto entries = ReadJFLDescription(described);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].OriginalName, "z.bmp");
    EXPECT_EQ(entries[1].OriginalName, "Z.BMP");
    // The names differ only in case and so collide; here the first of the two gets the prefix.
    EXPECT_EQ(entries[0].SuggestedName, "0_z.bmp");
    EXPECT_EQ(entries[1].Size, -1);
    EXPECT_EQ(entries[2].OriginalName, "a b");
    // The first member stores 2 bytes and the empty one none, so the third starts 2 past the data
    // start.
    EXPECT_EQ(entries[2].Offset, DataStart(3) + 2);
    EXPECT_EQ(entries[2].Line, 16);
}

// The entry gives only its name and Size, so the other fields may be absent, and the last line
// needs no line end.
TEST_F(DescriptionReader, SkipsCommentsAndUnknownLinesAndAcceptsBareLineFeeds) {
    const auto entries = ReadJFLDescription(
        Write("# comment\nsomething else\n\nOriginal filename:a\nSize:-1\nNote: hi"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].OriginalName, "a");
    EXPECT_EQ(entries[0].Size, -1);
}

// Numbers must fill the rest of the line: a trailing letter, a leading space, nothing at all or a
// value beyond 32 bits is refused. Comment lines count towards the line number, as the third case
// shows.
TEST_F(DescriptionReader, MalformedLinesNameTheirLineNumber) {
    const struct {
        const char* text;
        const char* error;  // after the file's name
    } cases[] = {
        {"Original filename:a\r\nOffset:12x\r\n",
         "line 2: \"Offset:\" is not followed by a 32-bit whole number"},
        {"Original filename:a\r\nSize:\r\n",
         "line 2: \"Size:\" is not followed by a 32-bit whole number"},
        {"#\r\n#\r\nOriginal filename:a\r\nHlam0:99999999999\r\n",
         "line 4: \"Hlam0:\" is not followed by a 32-bit whole number"},
        {"Offset:5\r\n", "line 1: \"Offset:\" before any \"Original filename:\""},
        {"Original filename:a\r\nHlam1: 5\r\n",
         "line 2: \"Hlam1:\" is not followed by a 32-bit whole number"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.text);
        EXPECT_EQ(ErrorOf([&] { ReadJFLDescription(path); }),
                  "Description file \"" + path + "\", " + c.error);
    }
    EXPECT_EQ(ErrorOf([&] { ReadJFLDescription(dir / "none.txt"); }),
              "Unable to open file \"" + (dir / "none.txt") + "\"");
}

}  // namespace
}  // namespace kelvorn_test
