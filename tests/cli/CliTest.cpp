// kelvorn-cli end to end: the built binary run as a script would run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "CliRun.h"
#include "CommandLine.h"
#include "KelvornVersion.h"
#include "TestSupport.h"
#include "jfl/JFLFormat.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using JFLFile::JoinPath;

using Tree = std::map<std::string, Bytes>;

// The map is keyed by bare file name, so two trees compare equal whatever order the file system
// lists them in. Subdirectories are neither entered nor recorded.
Tree ReadTree(const std::string& dir) {
    Tree t;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) t[e.path().filename().string()] = ReadFile(e.path().string());
    return t;
}

// The directory is made even when the tree is empty, and files already in it under other names
// stay there.
void WriteTree(const std::string& dir, const Tree& t) {
    fs::create_directories(dir);
    for (const auto& [name, bytes] : t) WriteFile(JoinPath(dir, name), bytes);
}

// The length comes from the iterators, so zero bytes inside the data are kept and do not end the
// string.
std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Nothing inside the string is escaped; the tests use this for paths and names that the program
// prints in double quotes.
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// GoogleTest builds a new fixture for each test, so tests can reuse names such as "out" or "a.jfl"
// without seeing each other's files. The paths and the Run helper both rest on the one scratch
// directory.
class CliTest : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }
    std::string Path(std::string_view name) const { return JoinPath(dir.Str(), name); }
    // Writes an archive given as bytes and returns its path.
    std::string Archive(std::string_view name, const Bytes& bytes) const {
        WriteFile(Path(name), bytes);
        return Path(name);
    }
    ScratchDir dir;
};

// ---- Round trips ---------------------------------------------------------------------------

// Each member's Size and unpacked length by name, from the list command's rows.
struct Listed {
    // ParseListing fills these two by position, so their order here has to match its {size,
    // length}. Size is the number in the archive's entry, which is one less than the stored byte
    // count; Length is what the member unpacks to.
    std::int64_t Size, Length;
};
// This relies on the table's shape: one heading line, one row per entry, one total line. Names
// must hold no spaces, because the columns are split on whitespace, and a repeated name would keep
// its last row.
std::map<std::string, Listed> ParseListing(const std::string& out) {
    std::map<std::string, Listed> rows;
    const std::vector<std::string> lines = Lines(out);
    // Starting at 1 drops the heading and stopping before the last line drops the total. Writing
    // the test as i + 1 < size, not i < size - 1, keeps empty output from wrapping the unsigned
    // subtraction.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        std::istringstream row(lines[i]);
        std::string index, name;
        std::int64_t offset, size, length;
        // Reading stops after the fifth column, so a trailing remark such as "data ends early" is
        // ignored.
        row >> index >> name >> offset >> size >> length;
        rows[name] = {size, length};
    }
    return rows;
}

// A case pairs the compression flags with the effect they should have on two run-heavy members.
// The two booleans are compared with whether the listed Size falls below the size the member would
// have uncompressed.
struct RoundTripCase {
    const char* Label;
    std::vector<std::string> Flags;
    bool TextCompressed;    // a run-heavy member ending in ".txt"
    bool BitmapCompressed;  // a run-heavy member ending in ".bmp"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. It makes failure output show the label in place of a dump of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.Label;
}

class CliRoundTrip : public CliTest, public ::testing::WithParamInterface<RoundTripCase> {
  protected:
    // Packs with the current case's flags added, so a pack and a later repack in one test use the
    // same compression. The extra arguments go in as one block ahead of the flags, which keeps
    // "--order" next to its path.
    CliResult Pack(const std::string& from, const std::string& archive,
                   std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"pack", from, archive};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), GetParam().Flags.begin(), GetParam().Flags.end());
        return Run(args);
    }
};

// The sizes sit on the format's edges. An empty member has no chunk, 127 bytes fill exactly one
// literal chunk, 128 need a second, and 70000 do not fit in 16 bits. The two "runs" members differ
// in extension so that --rle-bitmaps-only can be told from --rle.
Tree RoundTripTree() {
    return {
        {"empty", {}},
        {"a.txt", ToBytes("abc")},
        {"block127.bin", Distinct(127)},
        {"block128.bin", Distinct(128, 2)},
        {"runs.bmp", Concat({Repeat(0x41, 300), Distinct(50, 3), Repeat(0, 1000), Distinct(2, 4)})},
        {"runs.txt", Repeat('x', 500)},
        {"random.dat", Distinct(70000, 5)},
        {".hidden", ToBytes("h")},
    };
}

TEST_P(CliRoundTrip, PackThenUnpackGivesTheSameFiles) {
    const Tree tree = RoundTripTree();
    const std::string src = Path("src"), archive = Path("game.jfl"), out = Path("out");
    WriteTree(src, tree);
    // A subdirectory is not a member: the count of 8 in the summary and the listing below would be
    // off if it were packed.
    fs::create_directories(JoinPath(src, "subdir"));
    // The output directory has to exist beforehand, since unpack fails when the parent of its
    // target folder is missing.
    fs::create_directories(out);

    std::vector<std::string> args = {"pack", src, archive};
    args.insert(args.end(), GetParam().Flags.begin(), GetParam().Flags.end());
    const CliResult pack = Run(args);
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    EXPECT_EQ(pack.Out, "");
    // Standard error is no terminal here: the summary and nothing else.
    ASSERT_EQ(Lines(pack.Err).size(), 1u) << pack.Err;
    // rfind with position 0 asks whether the text starts with the prefix. The elapsed time after
    // "in " differs from run to run, so the comparison ends there.
    EXPECT_EQ(pack.Err.rfind("Packed 8 members into " + Quoted(archive) + " (" +
                                 std::to_string(fs::file_size(archive)) + " bytes) in ",
                             0),
              0u)
        << pack.Err;

    const CliResult list = Run({"list", archive});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    const std::map<std::string, Listed> listed = ParseListing(list.Out);
    // Equal counts here, together with the lookup of each name below, show that the listing holds
    // the same set of names as the tree.
    ASSERT_EQ(listed.size(), tree.size()) << list.Out;
    for (const auto& [name, bytes] : tree) {
        SCOPED_TRACE(name);
        // This has to be an ASSERT, because at() on the next line throws for a name that is not
        // listed.
        ASSERT_TRUE(listed.count(name));
        EXPECT_EQ(listed.at(name).Length, static_cast<std::int64_t>(bytes.size()));
    }
    // Size for a member stored as literal chunks: the data, plus one length byte per 127 bytes or
    // part of them, minus one. For 500 bytes that is 500 + 4 - 1 = 503, for 1352 bytes it is 1352
    // + 11 - 1 = 1362, and for an empty member it is -1.
    const auto plainSize = [](std::int64_t n) { return n + (n + 126) / 127 - 1; };
    EXPECT_EQ(listed.at("runs.txt").Size < plainSize(500), GetParam().TextCompressed);
    // 1352 is the length of runs.bmp in RoundTripTree: 300 + 50 + 1000 + 2. Changing that member
    // means changing this number as well.
    EXPECT_EQ(listed.at("runs.bmp").Size < plainSize(1352), GetParam().BitmapCompressed);

    const CliResult unpack = Run({"unpack", archive, out});
    ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
    EXPECT_EQ(unpack.Out, "");
    ASSERT_EQ(Lines(unpack.Err).size(), 1u) << unpack.Err;
    EXPECT_EQ(unpack.Err.rfind("Unpacked 8 members of " + Quoted(archive) + " (", 0), 0u)
        << unpack.Err;
    // Unpack makes a folder named after the archive without its extension, so game.jfl lands in
    // out/game and not in out itself.
    EXPECT_NE(unpack.Err.find(") into " + Quoted(JoinPath(out, "game")) + " in "),
              std::string::npos)
        << unpack.Err;
    EXPECT_EQ(ReadTree(JoinPath(out, "game")), tree);

    const CliResult check = Run({"check", archive});
    EXPECT_EQ(check.ExitCode, 0);
    // For a sound archive the plain check prints this one line on standard output and, unlike pack
    // and unpack, no summary on standard error.
    EXPECT_EQ(check.Out, "+0\n");
    EXPECT_EQ(check.Err, "");
}

// Packs in a hand-written order, unpacks with a description, then repacks in the described order.
// Equal bytes at the end show that the description carries the member order through the whole
// trip.
TEST_P(CliRoundTrip, RepackInTheDescribedOrderGivesTheSameBytes) {
    const std::string src = Path("src"), out = Path("out");
    const std::string first = Path("first.jfl"), second = Path("second.jfl");
    WriteTree(src, RoundTripTree());
    fs::create_directories(out);
    // Written by hand: three members first, whatever the directory's own order; a comment, a
    // blank line and an unknown line are skipped, and lines may end in LF alone.
    WriteFile(Path("order.txt"), ToBytes("# chosen by hand\n"
                                         "Original filename:runs.txt\n"
                                         "\n"
                                         "Original filename:.hidden\n"
                                         "Size:12\n"
                                         "whatever\n"
                                         "Original filename:a.txt\n"));
    // The description sits beside src, not inside it; otherwise it would be packed as a ninth
    // member and the counts below would fail.
    const CliResult pack = Pack(src, first, {"--order", Path("order.txt")});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    EXPECT_EQ(pack.Out, "");
    EXPECT_EQ(pack.Err.rfind("Packed 8 members into " + Quoted(first) + " (", 0), 0u) << pack.Err;
    const CliResult list = Run({"list", first});
    const std::vector<std::string> rows = Lines(list.Out);
    // Ten lines are the heading, eight members and the total, so member #0 is on rows[1].
    ASSERT_EQ(rows.size(), 10u) << list.Out;
    // The space after the name is part of the match, so a longer name that merely begins with
    // "runs.txt" would not pass.
    EXPECT_EQ(rows[1].find("   #0  runs.txt "), 0u) << list.Out;
    EXPECT_EQ(rows[2].find("   #1  .hidden "), 0u) << list.Out;
    EXPECT_EQ(rows[3].find("   #2  a.txt "), 0u) << list.Out;

    const CliResult unpack = Run({"unpack", first, out, "--describe", Path("first.txt")});
    ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
    // The source is out/first, the folder unpack named after first.jfl. The description was
    // written next to that folder, so it does not become a member of the second archive.
    const CliResult repack = Pack(JoinPath(out, "first"), second, {"--order", Path("first.txt")});
    ASSERT_EQ(repack.ExitCode, 0) << repack.Err;
    EXPECT_EQ(ReadFile(second), ReadFile(first));

    // A deep check of a sound archive prints no findings, and its summary goes to standard error,
    // which leaves standard output empty.
    const CliResult deep = Run({"check", first, "--deep"});
    EXPECT_EQ(deep.ExitCode, 0);
    EXPECT_EQ(deep.Out, "");
    EXPECT_EQ(deep.Err,
              "Deep check of " + Quoted(first) + ": 8 entries, 0 damage findings, 0 notes\n");
    const CliResult verify = Run({"verify", first, JoinPath(out, "first")});
    EXPECT_EQ(verify.ExitCode, 0);
    EXPECT_EQ(verify.Out, "");
    EXPECT_EQ(verify.Err, "Verified " + Quoted(first) + " against " +
                              Quoted(JoinPath(out, "first")) + ": 8 of 8 members equal\n");
}

// The label becomes the last part of each test's name, so labels must be unique and made of
// letters, digits or underscores. The two booleans are the expected compression of runs.txt and
// runs.bmp, in that order.
INSTANTIATE_TEST_SUITE_P(
    Compression, CliRoundTrip,
    ::testing::Values(RoundTripCase{"Plain", {}, false, false},
                      RoundTripCase{"Rle", {"--rle"}, true, true},
                      RoundTripCase{"RleBitmapsOnly", {"--rle-bitmaps-only"}, false, true}),
    [](const auto& info) { return std::string(info.param.Label); });

// ---- Verbose -------------------------------------------------------------------------------

TEST_F(CliTest, VerbosePrintsTheEngineLogLinesOnStandardOutput) {
    const std::string src = Path("src"), archive = Path("pack.jfl"), out = Path("out");
    WriteTree(src, {{"a.txt", ToBytes("abc")}});
    fs::create_directories(out);

    const CliResult pack = Run({"pack", src, archive, "--verbose"});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    // With --verbose the summary line is not printed, so standard error stays empty when nothing
    // is compressed.
    EXPECT_EQ(pack.Err, "");
    // With one entry the data starts at byte 225. "abc" is stored as a length byte and three data
    // bytes, so Size is 3, one less than the four bytes used.
    EXPECT_EQ(Lines(pack.Out), (std::vector<std::string>{
                                   "Position:225,Filenames count:1",
                                   " <<<< " + JoinPath(src, "a.txt") + " >>>>",
                                   " Original Length:3",
                                   "Name:a.txt",
                                   "Offset:225",
                                   "Size:3",
                               }));

    const CliResult unpack = Run({"unpack", archive, out, "--verbose"});
    ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
    EXPECT_EQ(unpack.Err, "");
    // Reading the four stored bytes moves the position from 225 to 229, while the file written is
    // 3 bytes long.
    EXPECT_EQ(Lines(unpack.Out), (std::vector<std::string>{
                                     " Files info : (1) :",
                                     "0:a.txt,3,225",
                                     " >>>> " + JoinPath(JoinPath(out, "pack"), "a.txt") + " <<<",
                                     "Offset:225, size:3",
                                     "Begin position:225",
                                     "End position:229",
                                     "Final file size:3",
                                 }));

    const CliResult extract = Run({"extract", archive, "a.txt", out, "--verbose"});
    ASSERT_EQ(extract.ExitCode, 0) << extract.Err;
    EXPECT_EQ(extract.Err, "");
    // These are the lines unpack prints for one member, without its two lines of file listing: 7 -
    // 2 = 5. The path is directly under out, since extract makes no folder named after the
    // archive.
    EXPECT_EQ(Lines(extract.Out).size(), 5u) << extract.Out;
    EXPECT_EQ(Lines(extract.Out)[0], " >>>> " + JoinPath(out, "a.txt") + " <<<");
}

TEST_F(CliTest, CompressorMessagesShowOnlyWhenVerboseAndOnStandardError) {
    const std::string src = Path("src");
    WriteTree(src, {{"a.bmp", ToBytes("abc")}});

    const CliResult verbose = Run({"pack", src, Path("v.jfl"), "--rle", "--verbose"});
    ASSERT_EQ(verbose.ExitCode, 0) << verbose.Err;
    // The compressed form of "abc" is 4 bytes, a length byte and the three letters, as there is no
    // run to shorten.
    EXPECT_EQ(verbose.Err, "Block length=4\n");
    // The engine log keeps its six lines on standard output; the compressor's message does not mix
    // with them.
    EXPECT_EQ(Lines(verbose.Out).size(), 6u) << verbose.Out;

    const CliResult quiet = Run({"pack", src, Path("q.jfl"), "--rle"});
    ASSERT_EQ(quiet.ExitCode, 0) << quiet.Err;
    EXPECT_EQ(quiet.Err.find("Block length="), std::string::npos) << quiet.Err;
    // The one line left without --verbose is the pack summary.
    EXPECT_EQ(Lines(quiet.Err).size(), 1u) << quiet.Err;
}

// ---- list and check on a damaged archive ---------------------------------------------------

// Five entries: two sound members, one whose Offset lies past the end of the file, one whose
// last chunk is cut off by the end of the file, and an empty one with a newline in its name.
Bytes DamagedArchive() {
    // Entry offsets count from the start of the file, so the data's position has to be worked out
    // for exactly five entries. Adding or removing an entry changes it, and with it the literal
    // numbers in the tests that use this archive.
    const std::int32_t d = static_cast<std::int32_t>(JFLFile::DataStart(5));  // 1089
    // The pieces take 4, 2, 1 and 10 bytes, 17 in all, which makes the file 1089 + 17 = 1106 bytes
    // long. The 0x7F chunk announces 127 literal bytes but just 10 follow. The two bytes of the
    // run unpack to 8.
    const Bytes data = Concat({{0x03, 'a', 'b', 'c'}, {0x85, 'Z'}, {0x7F}, Distinct(10)});
    // The offsets follow the pieces: 1089, 1093 and 1095, with the last entry at 1106, exactly the
    // end of the file. Its Size of -1 means no stored bytes, so it is empty and not damaged.
    return ArchiveBytes({{d, 3, "a.txt"},
                         {d + 4, 1, "caf\xC3\xA9.bmp"},
                         {5000, 120, "intro.bmp"},
                         {d + 6, 127, "cut.bin"},
                         {d + 17, -1, "new\nline"}},
                        data);
}

// Damage makes the command exit with 1, but the full table is still printed, with the lengths that
// could be read: 3 + 8 + 0 + 10 + 0 = 21. The newline in a name is escaped to keep one row per
// entry, and the accented letter, two bytes in UTF-8, takes one column of padding.
TEST_F(CliTest, ListShowsEveryEntryAndMarksMembersWhoseDataEndsEarly) {
    const std::string archive = Archive("damaged.jfl", DamagedArchive());
    const CliResult r = Run({"list", archive});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out,
              "Index  Name         Offset  Size  Length\n"
              "   #0  a.txt          1089     3       3\n"
              "   #1  caf\xC3\xA9.bmp       1093     1       8\n"
              "   #2  intro.bmp      5000   120       0  data ends early\n"
              "   #3  cut.bin        1095   127      10  data ends early\n"
              "   #4  new\\x0aline    1106    -1       0\n"
              "Total  5 entries                      21\n");
    // Windows takes no control character in a file name: there unpack would skip that entry.
#ifdef _WIN32
    const std::string skipped = "; 1 entry would be skipped for an unsafe name (4:new\\x0aline)";
#else
    // Left empty here, because a newline is allowed in names on this platform and the message ends
    // after the damaged members.
    const std::string skipped;
#endif
    EXPECT_EQ(r.Err, "kelvorn-cli: Damaged archive " + Quoted(archive) +
                         ": the data of 2 members end early (intro.bmp, cut.bin)" + skipped + "\n");
}

// No entries is a valid archive, not damage: the heading and a zero total are printed and the
// command succeeds.
TEST_F(CliTest, ListOfAnEmptyArchive) {
    const CliResult r = Run({"list", Archive("none.jfl", ArchiveBytes({}, {}))});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out,
              "Index  Name       Offset  Size  Length\n"
              "Total  0 entries                     0\n");
    EXPECT_EQ(r.Err, "");
}

// The plain check looks at where an entry starts. Entry 2 starts at 5000, past the 1106 bytes of
// the file, and is reported. cut.bin starts inside the file and the empty entry exactly at its
// end, so neither is, although cut.bin is cut short.
TEST_F(CliTest, CheckReportsEntriesPastTheEndAndFails) {
    const std::string archive = Archive("damaged.jfl", DamagedArchive());
    const CliResult r = Run({"check", archive});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "!1 5000>120 intro.bmp\n");
    EXPECT_EQ(r.Err,
              "kelvorn-cli: " + Quoted(archive) + ": 1 entry starts past the end of the file\n");
}

// ---- extract -------------------------------------------------------------------------------

struct ExtractCase {
    // ExitCode decides which expectation is used: Written when it is 0, Err otherwise. The unused
    // one is left empty in the cases below.
    const char* Label;
    std::string Name;
    int ExitCode;
    std::string Written;  // content of DIR/Name when extracted
    std::string Err;      // after "kelvorn-cli: ", with ARCHIVE standing for the archive's path
};

// Shows the label in failure output; without it GoogleTest would print the struct's raw bytes.
void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << c.Label;
}

class CliExtract : public CliTest, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(CliExtract, WritesOneMemberFoundByExactName) {
    const Bytes b = Distinct(200);
    // The archive holds "a.txt" twice with different contents, so the case for that name shows
    // that the first entry wins. The "../evil" entry is there to be refused.
    const std::string archive =
        Archive("x.jfl", ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("abc"))},
                                           {"b.bin", LiteralChunks(b)},
                                           {"../evil", LiteralChunks(ToBytes("evil"))},
                                           {"a.txt", LiteralChunks(ToBytes("second"))}}));
    const std::string out = Path("out");
    fs::create_directories(out);

    const ExtractCase& c = GetParam();
    const CliResult r = Run({"extract", archive, c.Name, out});
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    EXPECT_EQ(r.Out, "");
    if (c.ExitCode == 0) {
        const std::string path = JoinPath(out, c.Name);
        EXPECT_EQ(Text(ReadFile(path)), c.Written);
        EXPECT_EQ(r.Err, "Extracted " + Quoted(c.Name) + " to " + Quoted(path) + " (" +
                             std::to_string(c.Written.size()) + " bytes)\n");
        // Exactly one file in out shows that extracting one member does not write its neighbours.
        EXPECT_EQ(ReadTree(out).size(), 1u);
    } else {
        std::string err = "kelvorn-cli: " + c.Err + "\n";
        // The cases are built before there is a scratch directory, so they cannot hold the
        // archive's path and it is put in here. 7 is the length of "ARCHIVE", and a failing case
        // without that word would make replace throw.
        err.replace(err.find("ARCHIVE"), 7, Quoted(archive));
        EXPECT_EQ(r.Err, err);
        EXPECT_TRUE(ReadTree(out).empty());
        // Resolved from out, "../evil" would be a file in the scratch directory itself, so the
        // check looks there as well as in out.
        EXPECT_FALSE(fs::exists(Path("evil")));
    }
}

// The bytes of Distinct(200) are copied with an explicit length, so a zero byte among them does
// not cut the expected text short.
INSTANTIATE_TEST_SUITE_P(
    Names, CliExtract,
    ::testing::Values(
        ExtractCase{"Present", "b.bin", 0,
                    std::string(reinterpret_cast<const char*>(Distinct(200).data()), 200), ""},
        ExtractCase{"FirstOfTwoWithTheName", "a.txt", 0, "abc", ""},
        ExtractCase{"Missing", "nope", 1, "", "\"nope\" is not a member of ARCHIVE"},
        ExtractCase{"CaseMatters", "A.TXT", 1, "", "\"A.TXT\" is not a member of ARCHIVE"},
        ExtractCase{"Unsafe", "../evil", 1, "",
                    "member \"../evil\" of ARCHIVE not extracted: unsafe name (\"..\" component)"}),
    [](const auto& info) { return std::string(info.param.Label); });

// The member is found and its name is acceptable, so the failure comes from its data: 127 bytes
// announced, 10 present.
TEST_F(CliTest, ExtractOfAMemberWhoseDataEndsEarlyFails) {
    const std::string archive = Archive("damaged.jfl", DamagedArchive());
    const std::string out = Path("out");
    fs::create_directories(out);
    const CliResult r = Run({"extract", archive, "cut.bin", out});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "kelvorn-cli: Damaged archive " + Quoted(archive) +
                         ": the data of cut.bin ends early\n");
}

// ---- describe ------------------------------------------------------------------------------

TEST_F(CliTest, DescribeAndUnpackDescribeWriteTheSameDescriptionFile) {
    const std::string archive = Archive("d.jfl", DamagedArchive());
    const CliResult describe = Run({"describe", archive, Path("one.txt")});
    EXPECT_EQ(describe.ExitCode, 0) << describe.Err;
    // Joining the two streams checks in one comparison that describe prints nothing when it
    // succeeds.
    EXPECT_EQ(describe.Out + describe.Err, "");

    const std::string out = Path("out");
    fs::create_directories(out);
    const CliResult unpack = Run({"unpack", archive, out, "--describe", Path("two.txt")});
    EXPECT_EQ(unpack.ExitCode, 1);  // two members end early; the description comes first

    const std::string text = ReadText(Path("one.txt"));
    // The description is written with CRLF line ends, though pack --order also reads lines that
    // end in LF alone.
    EXPECT_EQ(text.rfind("# This line is a comment. This file is a header description file of the "
                         "JFL file. #\r\n",
                         0),
              0u);
    // Offset and Size are copied from the entry as stored, even though 5000 lies outside the file.
    EXPECT_NE(text.find("Original filename:intro.bmp\r\nSuggested "
                        "filename:intro.bmp\r\nOffset:5000\r\nSize:120\r\n"),
              std::string::npos);
    // The same text from both commands means that the failed unpack still left a complete
    // description, damaged members included.
    EXPECT_EQ(ReadText(Path("two.txt")), text);
}

// ---- pack --order --------------------------------------------------------------------------

TEST_F(CliTest, PackOrderFailuresLeaveAnExistingArchiveAsItWas) {
    const std::string src = Path("src"), archive = Path("keep.jfl"), description = Path("d.txt");
    WriteTree(src, {{"a.txt", ToBytes("a")}, {"b.txt", ToBytes("b")}});
    fs::create_directories(JoinPath(src, "sub"));
    // These bytes are no archive at all, so finding them again afterwards shows that pack did not
    // write to the target before it failed.
    const Bytes old = ToBytes("not touched");
    // Line numbers in the expected messages count from 1 and include comments. In the third case
    // "sub" does exist, but as a directory, so it is reported like a file that is absent.
    const struct {
        const char* Label;
        const char* Description;  // null: no description file
        std::string Err;          // after "kelvorn-cli: "
    } cases[] = {
        {"bad number", "Original filename:a.txt\r\nOffset:12x\r\n",
         "Description file " + Quoted(description) +
             ", line 2: \"Offset:\" is not followed by a 32-bit whole number"},
        {"field before any name", "# comment\r\nSize:1\r\n",
         "Description file " + Quoted(description) +
             ", line 2: \"Size:\" before any \"Original filename:\""},
        {"names the directory lacks",
         "Original filename:a.txt\r\nOriginal filename:gone.bmp\r\nOriginal filename:sub\r\n",
         "The description lists 2 files that " + Quoted(src) +
             " does not hold: \"gone.bmp\" (line 2), \"sub\" (line 3)"},
        {"no description file", nullptr, "Unable to open file " + Quoted(description)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Clears the previous case's description; without this the case that has none would read
        // the leftover file.
        fs::remove(description);
        if (c.Description) WriteFile(description, ToBytes(c.Description));
        // Written again for each case, so damage done in one case does not show up as a failure of
        // the next.
        WriteFile(archive, old);
        const CliResult r = Run({"pack", src, archive, "--order", description});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "kelvorn-cli: " + c.Err + "\n");
        EXPECT_EQ(ReadFile(archive), old);
    }
}

// ---- check --deep --------------------------------------------------------------------------

TEST_F(CliTest, DeepCheckPrintsEveryFindingAndFailsOnlyOnDamage) {
    // One literal chunk: a length byte of 3 and the three letters.
    const Bytes abc = Concat({Bytes{3}, ToBytes("abc")});
    // Both entries in the second case below use this offset, which is what makes them share data.
    const std::int32_t d2 = static_cast<std::int32_t>(JFLFile::DataStart(2));
    // Windows takes no control character in a file name: there such a name is damage as well.
#ifdef _WIN32
    auto unsafe = [](const std::string& entry) {
        return "damage: entry " + entry +
               ": unsafe name (character not allowed in a Windows name)\n";
    };
    const std::string newLine = unsafe("4 \"new\\x0aline\""), xy0 = unsafe("0 \"x\\x0ay\""),
                      xy1 = unsafe("1 \"x\\x0ay\"");
    // Windows adds one finding for each name with a newline: one in the damaged archive, 3 + 1 =
    // 4, and two in the archive with equal names, 1 + 2 = 3.
    const std::string damaged = "4 damage findings", sameName = "3 damage findings";
#else
    const std::string newLine, xy0, xy1;
    // intro.bmp gives one finding and cut.bin two, since both its stored range and its chunk
    // stream run past the end. The singular "finding" for a count of 1 is part of the expected
    // text.
    const std::string damaged = "3 damage findings", sameName = "1 damage finding";
#endif
    // cut.bin's range ends at 1095 + 127 = 1222, past the 1106 bytes of the file. Shared data
    // gives a note, and a note alone leaves the exit code at 0. Findings are printed in entry
    // order, with a name's own finding ahead of the one for repeating it.
    const struct {
        const char* Label;
        Bytes Archive;
        int ExitCode;
        std::string Out;
        std::string Summary;  // after "Deep check of ARCHIVE: "
    } cases[] = {
        {"damaged", DamagedArchive(), 1,
         "damage: entry 2 \"intro.bmp\": its data starts at 5000, past the end of the file (1106 "
         "bytes)\n"
         "damage: entry 3 \"cut.bin\": its stored range 1095..1222 runs past the end of the file "
         "(1106 bytes)\n"
         "damage: entry 3 \"cut.bin\": its chunk stream runs past the end of the file at position "
         "1106\n" +
             newLine,
         "5 entries, " + damaged + ", 0 notes"},
        {"shared data is a note", ArchiveBytes({{d2, 3, "a"}, {d2, 3, "b"}}, abc), 0,
         "note: entry 1 \"b\": shares its data with entry 0\n",
         "2 entries, 0 damage findings, 1 note"},
        {"names stay on one line", ArchiveOfStreams({{"x\ny", abc}, {"x\ny", abc}}), 1,
         xy0 + xy1 + "damage: entry 1 \"x\\x0ay\": the same name as entry 0\n",
         "2 entries, " + sameName + ", 0 notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string archive = Archive("deep.jfl", c.Archive);
        const CliResult r = Run({"check", archive, "--deep"});
        EXPECT_EQ(r.ExitCode, c.ExitCode);
        EXPECT_EQ(r.Out, c.Out);
        EXPECT_EQ(r.Err, "Deep check of " + Quoted(archive) + ": " + c.Summary + "\n");
    }
}

// ---- verify --------------------------------------------------------------------------------

TEST_F(CliTest, VerifyReportsEachDifferenceAndFails) {
    const std::string archive =
        Archive("v.jfl", ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("abc"))},
                                           {"b.bin", LiteralChunks(Distinct(200))},
                                           {"c.txt", LiteralChunks(ToBytes("c"))}}));
    const std::string d = Path("d");
    // One file for each outcome: a.txt has the same length but another last byte, b.bin is absent,
    // c.txt is equal, and extra.dat has no entry.
    WriteTree(d, {{"a.txt", ToBytes("abX")}, {"c.txt", ToBytes("c")}, {"extra.dat", {}}});

    const CliResult r = Run({"verify", archive, d});
    EXPECT_EQ(r.ExitCode, 1);
    // Byte positions count from 0, so "abc" and "abX" first differ at byte 2. Members come in
    // archive order and extra files after them.
    EXPECT_EQ(Lines(r.Out),
              (std::vector<std::string>{
                  "differs: entry 0 \"a.txt\": first difference at byte 2 (member 3 bytes, file " +
                      Quoted(JoinPath(d, "a.txt")) + " 3 bytes)",
                  "missing: entry 1 \"b.bin\": no file " + Quoted(JoinPath(d, "b.bin")),
                  "extra: " + Quoted(JoinPath(d, "extra.dat")) + " is not in the archive",
              }));
    // Equal, differing and missing add up to the 3 members; the extra file is counted apart from
    // them.
    EXPECT_EQ(r.Err, "Verified " + Quoted(archive) + " against " + Quoted(d) +
                         ": 1 of 3 members equal, 1 differing, 1 missing, 1 file not in the "
                         "archive\n");

    // A directory that does not exist is an error of its own, not a report of three missing
    // members.
    const CliResult none = Run({"verify", archive, Path("none")});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.Err, "kelvorn-cli: " + Quoted(Path("none")) + " is not a directory\n");
}

// ---- Failures and usage --------------------------------------------------------------------

TEST_F(CliTest, AMissingArchiveFailsWithTheEngineMessage) {
    const std::string missing = Path("missing.jfl");
    const std::string out = Path("out");
    // Made so that the commands taking a directory have a valid one, which leaves the absent
    // archive as the cause of failure.
    fs::create_directories(out);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", missing},
             {"check", missing},
             {"check", missing, "--deep"},
             {"verify", missing, out},
             {"unpack", missing, out},
             {"extract", missing, "a.txt", out},
             {"describe", missing, Path("d.txt")},
         }) {
        SCOPED_TRACE(args[0]);
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "kelvorn-cli: Unable to open file \"" + missing + "\"\n");
    }
    // describe has to open the archive before it creates its output, or an empty description would
    // be left behind.
    EXPECT_FALSE(fs::exists(Path("d.txt")));
}

TEST_F(CliTest, FailuresExitWithOneAndTheEngineMessage) {
    const std::string archive =
        Archive("a.jfl", ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("abc"))}}));
    const std::string noDir = Path("no-such-dir");
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    // Each command is given a valid source and a target below a directory that does not exist. For
    // unpack the message names no-such-dir/a, the folder it would have made for a.jfl.
    const std::vector<Case> cases = {
        {{"pack", Path("."), JoinPath(noDir, "x.jfl")},
         "kelvorn-cli: Unable to create file \"" + JoinPath(noDir, "x.jfl") + "\"\n"},
        {{"unpack", archive, noDir},
         "kelvorn-cli: Invalid filename (\"" + JoinPath(noDir, "a") + "\")\n"},
        {{"extract", archive, "a.txt", noDir},
         "kelvorn-cli: Unable to create file \"" + JoinPath(noDir, "a.txt") + "\"\n"},
        {{"describe", archive, JoinPath(noDir, "d.txt")},
         "kelvorn-cli: Invalid filename (\"" + JoinPath(noDir, "d.txt") + "\")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        const CliResult r = Run(c.Args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, c.Err);
    }
    // No command creates the absent parent directory on the way to failing.
    EXPECT_FALSE(fs::exists(noDir));
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndShowTheUsage) {
    // This archive is never created. The commands must reject their arguments before opening it,
    // or they would exit with 1 instead of 2.
    const std::string a = Path("a.jfl");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"--bogus"},
             {"list"},
             {"list", a, "extra"},
             {"list", a, "--verbose"},
             {"check", a, "--rle"},
             {"pack", Path("src")},
             {"pack", Path("src"), a, "--compress"},
             {"unpack", a, Path("out"), "--rle"},
             {"unpack", a, Path("out"), "--describe"},
             {"extract", a, "a.txt"},
             {"describe", a},
             {"pack", Path("src"), a, "--order"},
             {"unpack", a, Path("out"), "--order", Path("d.txt")},
             {"list", a, "--deep"},
             {"verify", a},
             {"verify", a, Path("out"), "--deep"},
         }) {
        // The whole command line goes into the trace, because several cases share a command name
        // and the first has no arguments to show.
        std::string joined;
        for (const std::string& s : args) joined += " " + s;
        SCOPED_TRACE(joined);
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("kelvorn-cli: ", 0), 0u) << r.Err;
        const std::string usage = kelvorn_cli::kUsage;
        // Guards the subtraction below: output shorter than the usage text would wrap the unsigned
        // size, and substr would throw.
        ASSERT_GE(r.Err.size(), usage.size());
        EXPECT_EQ(r.Err.substr(r.Err.size() - usage.size()), usage);
        // One line for the message and then the usage text, with nothing between them.
        EXPECT_EQ(Lines(r.Err).size(), Lines(usage).size() + 1) << r.Err;
    }
    // Several of the rejected pack commands name this path as their target, so its absence shows
    // that no packing began.
    EXPECT_FALSE(fs::exists(a));
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    // Help wins over the missing operands in the last case: "pack --help" succeeds where "pack"
    // with too few arguments is a usage error.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"pack", "--help"}}) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 0);
        // Compares the beginning alone, so further text may follow the usage.
        EXPECT_EQ(r.Out.rfind(kelvorn_cli::kUsage, 0), 0u) << r.Out;
        EXPECT_EQ(r.Err, "");
    }
    const CliResult v = Run({"--version"});
    EXPECT_EQ(v.ExitCode, 0);
    // The version is joined to its neighbours at compile time, so the macro has to expand to a
    // string literal.
    EXPECT_EQ(v.Out, "kelvorn-cli " KELVORN_VERSION "\n");
    EXPECT_EQ(v.Err, "");
}

TEST_F(CliTest, NameThatLooksLikeAnOptionFollowsTheDoubleDash) {
    const std::string archive =
        Archive("a.jfl", ArchiveOfStreams({{"-x.txt", LiteralChunks(ToBytes("dash"))}}));
    const std::string out = Path("out");
    fs::create_directories(out);
    // Without "--" the name "-x.txt" would be taken for an option. The arguments after it are all
    // plain operands, so the output directory can still follow the name.
    const CliResult r = Run({"extract", archive, "--", "-x.txt", out});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Text(ReadFile(JoinPath(out, "-x.txt"))), "dash");
}

}  // namespace
}  // namespace kelvorn_test
