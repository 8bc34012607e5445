// Unpacking: single entries by name, whole archives, and damaged or hostile tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Shared set-up for the unpacking tests. Open leaves the archive in the global JFLFileStream, so a
// test that calls it again under the same name first closes the stream with UnInitJFL. Tests of
// RunUnpackCommand write the archive themselves, because that command opens and closes it on its
// own.
class Extraction : public EngineTest {
  protected:
    // Writes the archive under `name` in the scratch directory and opens it for reading.
    std::string Open(const Bytes& archive, const std::string& name = "t.jfl") {
        const std::string path = dir / name;
        WriteFile(path, archive);
        InitJFLForReading(path);
        return path;
    }
};

// The two-member archive of the format's worked example: a.txt holds abc, b.bin 200 bytes.
Bytes WorkedExample(const Bytes& b) {
    // Each Size in the table is the length of the encoded stream minus one, not the length of the
    // content. a.txt takes 1 + 3 = 4 bytes, so it has Size 3. b.bin is longer than the 127 bytes
    // one literal can hold, so it is split 127 + 73 (0x49), giving 128 + 74 = 202 encoded bytes
    // and Size 201.
    return ArchiveBytes(
        {{441, 3, "a.txt"}, {445, 201, "b.bin"}},
        Concat({Bytes{3}, ToBytes("abc"), Bytes{0x7F}, Bytes(b.begin(), b.begin() + 127),
                Bytes{0x49}, Bytes(b.begin() + 127, b.end())}));
}

TEST_F(Extraction, WorkedExampleUnpacksWithEveryLogLine) {
    const Bytes b = Distinct(200);
    const Bytes archive = WorkedExample(b);
    // The data begins at 441, and 441 + 4 + 202 = 647, which is also the end position logged for
    // b.bin.
    ASSERT_EQ(archive.size(), 647u);
    const std::string path = dir / "fron1.jfl";
    WriteFile(path, archive);

    RunUnpackCommand(path, dir.Str());

    const std::string out = JoinPath(dir.Str(), "fron1");
    EXPECT_EQ(ReadText(JoinPath(out, "a.txt")), "abc");
    EXPECT_EQ(ReadFile(JoinPath(out, "b.bin")), b);
    // The whole log is compared, so wording and order both count: one header line, then six lines
    // per member. The offset and size lines repeat the table, while the final file size is the
    // decoded length, hence 201 against 200 for b.bin.
    EXPECT_EQ(log.Lines, (Lines{" Files info : (2) :", "0:a.txt,3,441",
                                " >>>> " + JoinPath(out, "a.txt") + " <<<", "Offset:441, size:3",
                                "Begin position:441", "End position:445", "Final file size:3",
                                "1:b.bin,201,445", " >>>> " + JoinPath(out, "b.bin") + " <<<",
                                "Offset:445, size:201", "Begin position:445", "End position:647",
                                "Final file size:200"}));
    EXPECT_EQ(overall.Min, 0);
    EXPECT_EQ(overall.Max, 2);
    // The bar starts at 0, moves once per finished entry up to the entry count, and returns to 0
    // when the command succeeds.
    EXPECT_EQ(overall.Positions, (std::vector<std::int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(JFLFileStream, nullptr) << "the command closes the archive";
}

// A control byte below 0x80 is followed by that many literal bytes. From 0x80 up, the next byte is
// repeated (control - 0x80) + 3 times, so 0x80 gives 3, 0x82 gives 5 and 0xFF gives 130. A zero
// control byte yields nothing and must not end the member.
TEST_F(Extraction, DecodesEveryChunkKind) {
    const Bytes text = Distinct(127);
    const struct {
        const char* what;
        Bytes stream;
        Bytes content;
    } cases[] = {
        {"empty literal then literal", Concat({Bytes{0x00, 0x03}, ToBytes("abc")}), ToBytes("abc")},
        {"shortest run", Bytes{0x80, 0x41}, ToBytes("AAA")},
        {"longest run", Bytes{0xFF, 0x5A}, Repeat(0x5A, 130)},
        {"longest literal", Concat({Bytes{0x7F}, text}), text},
        {"run between literals", Concat({Bytes{0x01, 'x', 0x82, 'y', 0x01, 'z'}}),
         ToBytes("xyyyyyz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(ArchiveOfStreams({{"m", c.stream}}));
        EXPECT_EQ(ExtractJFLContentOfFile("m", dir.Str()), dir / "m");
        EXPECT_EQ(ReadFile(dir / "m"), c.content);
        EXPECT_EQ(JFLFileStream->Position(),
                  DataStart(1) + static_cast<std::int64_t>(c.stream.size()))
            << "decoding ends right after the member's last chunk";
        // The next pass rewrites the same t.jfl, so the stream is closed first.
        UnInitJFL();
    }
}

TEST_F(Extraction, EmptyMembersWriteEmptyFiles) {
    for (const std::int32_t size : {-1, 0}) {
        log.Lines.clear();
        // The bytes zz lie exactly at the member's offset, so a decoder that read even one chunk
        // would move the position away from 230 or write some output.
        Open(ArchiveBytes({{230, size, "e"}}, ToBytes("zz")));
        ExtractJFLContentOfFile("e", dir.Str());
        EXPECT_EQ(ReadFile(dir / "e").size(), 0u) << "Size " << size;
        EXPECT_EQ(
            log.Lines,
            (Lines{" >>>> " + (dir / "e") + " <<<", "Offset:230, size:" + std::to_string(size),
                   "Begin position:230", "End position:230", "Final file size:0"}));
        UnInitJFL();
    }
}

// Extracting c leaves the stream past the bytes that a needs, so this passes only if every entry
// seeks to its own offset instead of reading on from the last one.
TEST_F(Extraction, MembersOutOfOrderAndSharingData) {
    // Table order c, a, b; data order a, b; c points at a's bytes.
    const Bytes a = Concat({Bytes{2}, ToBytes("aa")});
    const Bytes b = Concat({Bytes{0x81, 'b'}});
    const std::int32_t at = static_cast<std::int32_t>(DataStart(3));
    const std::string path = dir / "mixed.jfl";
    // The stream for a is 3 bytes long, which puts b at + 3; its run 0x81 decodes to four letters.
    WriteFile(path, ArchiveBytes({{at, 2, "c"}, {at, 2, "a"}, {at + 3, 1, "b"}}, Concat({a, b})));
    RunUnpackCommand(path, dir.Str());
    EXPECT_EQ(ReadText(dir / "mixed/a"), "aa");
    EXPECT_EQ(ReadText(dir / "mixed/b"), "bbbb");
    EXPECT_EQ(ReadText(dir / "mixed/c"), "aa");
}

TEST_F(Extraction, SingleExtractionByName) {
    Open(ArchiveOfStreams(
        {{"x", Concat({Bytes{1}, ToBytes("1")})}, {"x", Concat({Bytes{1}, ToBytes("2")})}}));
    EXPECT_EQ(ExtractJFLContentOfFile("missing", dir.Str()), "");
    EXPECT_TRUE(log.Lines.empty()) << "a name not in the table is neither written nor logged";
    EXPECT_FALSE(fs::exists(dir / "missing"));

    WriteFile(dir / "x", ToBytes("old content"));
    ExtractJFLContentOfFile("x", dir.Str());
    EXPECT_EQ(ReadText(dir / "x"), "1") << "the first entry of a name wins and replaces the file";
}

// The first entry keeps the plain name and later ones get a number in front. The number is a
// counter that passes over names already in use, not the table index: the fourth entry, index 3,
// becomes 2_x.
TEST_F(Extraction, EntriesSharingANameAreAllKept) {
    // The table also bears "0_x", so the second "x" must not land there.
    const std::string path = dir / "dup.jfl";
    WriteFile(path, ArchiveOfStreams({{"x", Concat({Bytes{3}, ToBytes("one")})},
                                      {"x", Concat({Bytes{3}, ToBytes("two")})},
                                      {"0_x", Concat({Bytes{5}, ToBytes("three")})},
                                      {"x", Concat({Bytes{4}, ToBytes("four")})}}));
    RunUnpackCommand(path, dir.Str());
    const std::string out = dir / "dup";
    EXPECT_EQ(ReadText(JoinPath(out, "x")), "one");
    EXPECT_EQ(ReadText(JoinPath(out, "1_x")), "two");
    EXPECT_EQ(ReadText(JoinPath(out, "0_x")), "three");
    EXPECT_EQ(ReadText(JoinPath(out, "2_x")), "four");
    EXPECT_EQ(log.Lines[7].substr(0, 4), "1:x,") << "the index line keeps the stored name";
    EXPECT_EQ(log.Lines[8], " >>>> " + JoinPath(out, "1_x") + " <<<");
}

// Damaged data does not stop the loop: the other entries are still unpacked, and one error at the
// end names the short members in table order.
TEST_F(Extraction, DataEndingEarlyStopsThatMemberAndFailsTheUnpack) {
    // "cut" claims a 3-byte literal but the file ends after 2 of them; "far" starts past the end;
    // "before" points before the start of the file.
    const std::int32_t at = static_cast<std::int32_t>(DataStart(4));
    const std::string path = dir / "cut.jfl";
    WriteFile(path,
              ArchiveBytes(
                  {{at, 1, "good"}, {100000, 5, "far"}, {-100, 300, "before"}, {at + 2, 3, "cut"}},
                  Concat({Bytes{0x80, 'g'}, Bytes{0x03}, ToBytes("ab")})));
    const std::string error = ErrorOf([&] { RunUnpackCommand(path, dir.Str()); });
    EXPECT_NE(error.find("Damaged archive \"" + path + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("3 members end early (far, before, cut)"), std::string::npos) << error;
    EXPECT_EQ(ReadText(dir / "cut/good"), "ggg") << "the sound entry is still written";
    EXPECT_EQ(ReadText(dir / "cut/cut"), "ab") << "only bytes that were read are written";
    EXPECT_EQ(ReadFile(dir / "cut/far").size(), 0u);
    // The data is 5 bytes long, 2 for good and 3 for cut, so at + 5 is the end of the file.
    EXPECT_NE(std::find(log.Lines.begin(), log.Lines.end(),
                        "Data ended early at position:" + std::to_string(at + 5)),
              log.Lines.end());
    EXPECT_EQ(JFLFileStream, nullptr);
}

TEST_F(Extraction, UnsafeNamesAreSkippedAndReported) {
    const std::vector<std::pair<std::string, std::string>> unsafe = {
        {"", "empty name"},
        {".", "the name \".\""},
        {"..", "the name \"..\""},
        {"/abs", "absolute path"},
        {"../up", "\"..\" component"},
        {"a/../../up2", "\"..\" component"},
        {"C:x", "drive prefix"},
        {"./ok", "\".\" component"},
        {"sub//x", "empty component"},
    };
    std::vector<std::pair<std::string, Bytes>> members = {{"ok", Bytes{0x80, 'k'}}};
    // Skipped members decode to eee and the good one to kkk, so if ./ok were accepted and
    // overwrote ok, the content check would show it.
    for (const auto& [name, reason] : unsafe) members.push_back({name, Bytes{0x80, 'e'}});
    const std::string path = dir / "evil.jfl";
    WriteFile(path, ArchiveOfStreams(members));
    fs::create_directories(dir / "evil");

    const std::string error = ErrorOf([&] { RunUnpackCommand(path, dir.Str()); });
    EXPECT_NE(error.find("9 entries were skipped for an unsafe name"), std::string::npos) << error;
    EXPECT_EQ(ReadText(dir / "evil/ok"), "kkk");
    EXPECT_FALSE(fs::exists(dir / "up"));
    EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "up2"));
    for (const auto& [name, reason] : unsafe)
        EXPECT_NE(
            std::find(log.Lines.begin(), log.Lines.end(), "Skipped:" + name + " (" + reason + ")"),
            log.Lines.end())
            << name;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir.Path())) ++files;
    // The iterator counts directories as well as files, and covers the whole scratch directory, so
    // a stray file under any name in it changes the total.
    EXPECT_EQ(files, 3u) << "the archive, the output directory and ok: nothing else";
}

TEST_F(Extraction, OutputDirectoryFailures) {
    const std::string path = dir / "fron1.jfl";
    WriteFile(path, WorkedExample(Distinct(200)));
    const std::string missing = dir / "no/such";
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(path, missing); }), "Invalid filename");
    WriteFile(dir / "taken/fron1", {});
    fs::create_directories(dir / "taken");
    // A plain file now has the name the output directory needs, so the directory cannot be
    // created.
    WriteFile(dir / "taken/fron1", ToBytes("a file, not a directory"));
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(path, dir / "taken"); }), "Access denied");
    EXPECT_TRUE(log.Lines.empty()) << "nothing is logged before the directory exists";
    EXPECT_EQ(overall.Changes, 0);
    // The same archive must unpack after both failures, which would not work if either had left it
    // open.
    RunUnpackCommand(path, dir.Str());  // nothing stays locked
}

// Unlike damaged data or an unsafe name, a file that cannot be created ends the unpack at once, so
// c is never reached.
TEST_F(Extraction, UnwritableEntryStopsTheUnpackAfterItsIndexLine) {
    // The entry's file is held open elsewhere: a fault of the environment, not of the name.
    const std::string path = dir / "t.jfl";
    WriteFile(path,
              ArchiveOfStreams(
                  {{"a", Bytes{0x80, 'a'}}, {"b", Bytes{0x80, 'b'}}, {"c", Bytes{0x80, 'c'}}}));
    fs::create_directories(dir / "t");
    const std::string target = JoinPath(JoinPath(dir.Str(), "t"), "b");
    // The holder lives until the test ends, so b stays open throughout the command.
    TFileStream holder(target, TFileMode::Create);
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(path, dir.Str()); }),
              "Unable to create file \"" + target + "\"");
    // The index line is logged before the output file is created, so it is the last line. Entry a
    // takes 2 bytes, which puts b at DataStart(3) + 2.
    EXPECT_EQ(log.Lines.back(), "1:b,1," + std::to_string(DataStart(3) + 2));
    EXPECT_EQ(overall.Pos, 1) << "the bar stays at the entries finished";
    EXPECT_FALSE(fs::exists(dir / "t/c"));
    EXPECT_EQ(JFLFileStream, nullptr);
}

// The name is cut at the first dot of the last path component, so a.b.jfl gives a, and the dot in
// some.dir plays no part.
TEST(ArchivePaths, OutputDirectoryIsNamedAfterTheArchive) {
    const struct {
        std::string archive, base;
    } cases[] = {
        {"fron1.jfl", "fron1"}, {JoinPath(JoinPath("some.dir", "x"), "fron1.jfl"), "fron1"},
        {"a.b.jfl", "a"},       {"noext", "noext"},
        {".jfl", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ArchiveBaseName(c.archive), c.base) << c.archive;
}

// The base name of .jfl is empty, so no subdirectory is added and m lands beside the archive.
TEST_F(Extraction, DotArchiveUnpacksIntoTheDirectoryItself) {
    const std::string path = dir / ".jfl";
    WriteFile(path, ArchiveOfStreams({{"m", Bytes{0x80, 'm'}}}));
    RunUnpackCommand(path, dir.Str());
    EXPECT_EQ(ReadText(dir / "m"), "mmm");
}

}  // namespace
}  // namespace kelvorn_test
