// Opening, creating and closing archives, and lookups in the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// Drives the engine's default archive through its free functions and checks the state they share:
// the entry table, the archive's name and the open stream. An open for reading fills the table,
// and lookups work on that table, even after the stream is closed. An open for writing starts from
// an empty table. What it writes reaches the file's own name at UnInitJFL, while DiscardJFL drops
// it. The archives are written as raw bytes, so damaged ones are made the same way as sound ones.
class ArchiveAccess : public EngineTest {};

TEST_F(ArchiveAccess, ReadsCountAndTable) {
    const std::string path = dir / "t.jfl";
    // Two records make a file of 9 + 2 * 216 = 441 bytes, so the first entry's offset of 5000
    // points past its end. The open still succeeds, because it checks that the table fits and not
    // where the entries point.
    WriteFile(path, ArchiveBytes({{5000, 120, "intro.bmp", 7, -8}, {441, 3, "a.txt"}}, {}));
    InitJFLForReading(path);
    EXPECT_EQ(GetNumberOfEntries(), 2);
    ASSERT_EQ(JFLFileEntries.size(), 2u);
    EXPECT_EQ(JFLFileEntries[0].Offset, 5000);
    EXPECT_EQ(JFLFileEntries[0].Size, 120);
    EXPECT_EQ(JFLFileEntries[0].Hlam0, 7);
    EXPECT_EQ(JFLFileEntries[0].Hlam1, -8);
    EXPECT_EQ(ConvertJFLFileNameToString(JFLFileEntries[1].Name), "a.txt");
    EXPECT_EQ(JFLFileName, path);
    UnInitJFL();
    UnInitJFL();  // a second close does nothing
    EXPECT_EQ(GetNumberOfEntries(), 2) << "the table outlives the stream";
    EXPECT_EQ(GetJFLIndexByName("a.txt"), 1);
}

TEST_F(ArchiveAccess, LookupIsExactAndFirstMatchWins) {
    const std::string path = dir / "t.jfl";
    WriteFile(path, ArchiveBytes(
                        {{0, 0, "a.bmp"}, {0, 0, ""}, {0, 0, "x"}, {0, 0, "x"}, {0, 0, "x "}}, {}));
    InitJFLForReading(path);
    // Each index is a position in the table written above. "x" stands at 2 and 3 and gives 2, "x "
    // with its trailing space is an entry of its own at 4, and the empty name gives 1 because an
    // entry is stored under it.
    const struct {
        std::string name;
        std::int32_t index;
    } cases[] = {{"a.bmp", 0}, {"A.BMP", -1}, {"", 1},        {"x", 2},
                 {"x ", 4},    {" x", -1},    {"missing", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetJFLIndexByName(c.name), c.index) << '"' << c.name << '"';
}

TEST_F(ArchiveAccess, EmptyArchiveHasNoEntries) {
    const std::string path = dir / "empty.jfl";
    WriteFile(path, ArchiveBytes({}, {}));
    InitJFLForReading(path);
    EXPECT_EQ(GetNumberOfEntries(), 0);
    // With no entry stored under the empty name, the lookup fails like any other.
    EXPECT_EQ(GetJFLIndexByName(""), -1);
}

TEST(NameField, ConvertsUpToTheFirstNul) {
    // 200 characters fill the name field and leave no room for a NUL, so the conversion must also
    // stop at the field's end.
    const std::string full(200, 'n');
    // The second case passes the length 5 explicitly, since a string built from the bare literal
    // would end at the NUL and "cd" would never reach the field.
    const struct {
        std::string stored;  // the field's bytes, NUL-filled behind
        std::string expected;
    } cases[] = {
        {"", ""},           {std::string("ab\0cd", 5), "ab"}, {"a.txt", "a.txt"}, {full, full},
        {full + "x", full},  // cut to 200 when written
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertJFLFileNameToString(MakeJFLFileName(c.stored)), c.expected);
}

TEST_F(ArchiveAccess, OpenFailuresNameThePath) {
    const std::string missing = dir / "missing.jfl";
    EXPECT_EQ(ErrorOf([&] { InitJFLForReading(missing); }),
              "Unable to open file \"" + missing + "\"");
    // A directory exists under its path but cannot be opened as a file, and it gives the same
    // message as a missing one.
    EXPECT_EQ(ErrorOf([&] { InitJFLForReading(dir.Str()); }),
              "Unable to open file \"" + dir.Str() + "\"");
    // The parent folder is absent, and creating an archive does not create folders on the way.
    const std::string noDir = dir / "no/such.jfl";
    EXPECT_EQ(ErrorOf([&] { InitJFLForWriting(noDir); }),
              "Unable to create file \"" + noDir + "\"");
    EXPECT_EQ(JFLFileStream, nullptr);
}

TEST_F(ArchiveAccess, NegativeCountIsARangeError) {
    const std::string path = dir / "neg.jfl";
    // Four bytes of 0xFF read as -1 in a signed 32-bit count.
    WriteFile(path, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0});
    EXPECT_EQ(ErrorOf([&] { InitJFLForReading(path); }), "Range check error");
    // The rejected count stays visible after the failure, so code running after a failed open must
    // not take it for a table size.
    EXPECT_EQ(GetNumberOfEntries(), -1);
    EXPECT_EQ(JFLFileStream, nullptr) << "the failed open closes its stream";
    InitJFLForWriting(path);  // and nothing keeps the file locked
}

TEST_F(ArchiveAccess, CountBeyondTheFileFailsBeforeAllocating) {
    const std::string path = dir / "bad.jfl";
    const std::string damaged = "Damaged archive \"" + path + "\": ";
    // A record takes 216 bytes behind the 4-byte count. Two entries need 4 + 432 = 436 bytes, and
    // the second case holds 4 + 216 + 215 = 435. Below 4 bytes there is no whole count, so the
    // message says "not a JFL archive" instead of "damaged".
    const struct {
        const char* defect;
        Bytes bytes;
        std::string error;
    } cases[] = {
        {"huge count", Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0},
         damaged + "its table of 2147483647 entries does not fit in its 9 bytes"},
        {"one record short", Concat({Bytes{2, 0, 0, 0}, Repeat(0, 216 + 215)}),
         damaged + "its table of 2 entries does not fit in its 435 bytes"},
        {"count cut short", Bytes{1, 0}, "\"" + path + "\" is not a JFL archive (2 bytes)"},
        {"one byte", Bytes{1}, "\"" + path + "\" is not a JFL archive (1 byte)"},
        {"empty file", Bytes{}, "\"" + path + "\" is not a JFL archive (0 bytes)"},
    };
    for (const auto& c : cases) {
        WriteFile(path, c.bytes);
        EXPECT_EQ(ErrorOf([&] { InitJFLForReading(path); }), c.error) << c.defect;
        EXPECT_EQ(JFLFileStream, nullptr);
    }
    // Exactly the table with nothing behind it still opens.
    const std::string exact = dir / "exact.jfl";
    // These 220 bytes are the least that one entry can take, so the limit itself is accepted.
    WriteFile(exact, Concat({Bytes{1, 0, 0, 0}, Repeat(0, 216)}));
    InitJFLForReading(exact);
    EXPECT_EQ(GetNumberOfEntries(), 1);
}

TEST_F(ArchiveAccess, OpensAreExclusive) {
    const std::string path = dir / "held.jfl";
    WriteFile(path, ArchiveBytes({}, {}));
    InitJFLForReading(path);
    // Both attempts come from the process that already holds the file, so the exclusion has to
    // work between streams of one process too.
    EXPECT_EQ(ErrorOf([&] { TFileStream second(path, TFileMode::OpenRead); }),
              "Unable to open file \"" + path + "\"");
    EXPECT_EQ(ErrorOf([&] { TFileStream second(path, TFileMode::Create); }),
              "Unable to create file \"" + path + "\"");
#ifdef _WIN32
    // The share mode keeps out every other open, not only the engine's own.
    EXPECT_FALSE(std::ifstream(path).is_open());
#endif
    // Closed first, since ReadFile could not open the path against the share mode. Nine bytes is
    // the length of an empty archive, so the refused Create did not truncate it.
    UnInitJFL();
    EXPECT_EQ(ReadFile(path).size(), 9u) << "a held file is never emptied";
    TFileStream again(path, TFileMode::OpenRead);
}

// A file being written takes the place of the old one only when it is closed whole; a
// failed write drops it and leaves the old one (or none) as it was.
TEST_F(ArchiveAccess, WritingReplacesTheFileOnlyWhenClosed) {
    const std::string path = dir / "old.jfl";
    const Bytes old = Repeat(7, 1000);
    WriteFile(path, old);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Read back instead of assumed, because a platform may keep fewer permission bits than were
    // asked for.
    const auto mode = fs::status(path).permissions();

    InitJFLForWriting(path);
    EXPECT_EQ(GetNumberOfEntries(), 0);
    EXPECT_TRUE(JFLFileEntries.empty());
    JFLFileStream->Write("new", 3);
    EXPECT_EQ(ErrorOf([&] { TFileStream other(path, TFileMode::OpenRead); }),
              "Unable to open file \"" + path + "\"")
        << "held from the start";
    // The path cannot be opened while it is being replaced, so the old content is reached through
    // the writing stream. Original() is null when there is no file to replace, as with the fresh
    // archive below.
    TFileStream* original = JFLFileStream->Original();
    ASSERT_NE(original, nullptr);
    // Twice the old file's length, so surplus bytes would show in the comparison instead of being
    // cut off.
    Bytes seen(2000);
    seen.resize(original->Read(seen.data(), seen.size()));
    EXPECT_EQ(seen, old) << "nothing changes before the close";
    DiscardJFL();
    EXPECT_EQ(ReadFile(path), old) << "a dropped archive leaves the old one";

    InitJFLForWriting(path);
    JFLFileStream->Write("new", 3);
    UnInitJFL();
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), mode) << "the replaced file's permission bits";

    const std::string fresh = dir / "fresh.jfl";
    InitJFLForWriting(fresh);
    EXPECT_EQ(JFLFileStream->Original(), nullptr);
    JFLFileStream->Write("x", 1);
    DiscardJFL();
    EXPECT_FALSE(fs::exists(fresh)) << "a dropped new archive leaves none";
    // Only old.jfl may remain. A temporary file left by the finished write or by either discard
    // would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "and nothing beside it";
}

}  // namespace
}  // namespace kelvorn_test
