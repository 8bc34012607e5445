// kelvorn-cli extract ARCHIVE PATTERN... --to DIR: several members at once, one summary; a
// pattern that matches nothing writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "CliRun.h"
#include "CommandLine.h"
#include "TestSupport.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using JFLFile::JoinPath;

#ifdef _WIN32
// Whether names match without regard to case: on Windows "*.bmp" also takes LEVEL.BMP, and the
// expected results below follow.
constexpr bool kCaseBlind = true;
#else
constexpr bool kCaseBlind = false;
#endif

// Looks at one folder without descending, and keys contents by file name, so the order in which
// the system lists files does not matter. A folder that does not exist throws.
std::map<std::string, std::string> ReadTree(const std::string& dir) {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::directory_iterator(dir))
        t[e.path().filename().string()] = ReadText(e.path().string());
    return t;
}

class CliPatterns : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }
    ScratchDir dir;
};

// Names, contents and summary are compared for each case. The archive holds two members called
// intro.bmp; the second is written as 0_intro.bmp instead of replacing the first.
TEST_F(CliPatterns, MembersMatchingThePatternsAreWrittenAtOnce) {
    const std::string archive = dir / "p.jfl";
    WriteFile(archive, ArchiveOfStreams({{"intro.bmp", LiteralChunks(ToBytes("i"))},
                                         {"notes.txt", LiteralChunks(ToBytes("n"))},
                                         {"logo.bmp", LiteralChunks(ToBytes("lo"))},
                                         {"intro.bmp", LiteralChunks(ToBytes("again"))},
                                         {"LEVEL.BMP", LiteralChunks(ToBytes("L"))},
                                         {"a1.ifc", {}}}));
    using Tree = std::map<std::string, std::string>;
    // The contents are 1, 2 and 5 bytes, 8 in all; where case is ignored, LEVEL.BMP adds 1, which
    // gives the 9 bytes of the summary.
    const Tree bmps = kCaseBlind
                          ? Tree{{"intro.bmp", "i"},
                                 {"logo.bmp", "lo"},
                                 {"0_intro.bmp", "again"},
                                 {"LEVEL.BMP", "L"}}
                          : Tree{{"intro.bmp", "i"}, {"logo.bmp", "lo"}, {"0_intro.bmp", "again"}};
    // logo.bmp fits both "logo.*" and "*go.bmp" but is written and counted once; a1.ifc, which
    // fits "a?.ifc", is empty, hence 2 members and 2 bytes.
    const struct {
        const char* Label;
        std::vector<std::string> Patterns;
        Tree Written;
        std::string Summary;  // "members (bytes)"
    } cases[] = {
        {"one name", {"notes.txt"}, {{"notes.txt", "n"}}, "1 member (1 byte)"},
        {"one pattern, several members",
         {"*.bmp"},
         bmps,
         kCaseBlind ? "4 members (9 bytes)" : "3 members (8 bytes)"},
        {"several patterns, overlapping",
         {"logo.*", "*go.bmp", "a?.ifc"},
         {{"logo.bmp", "lo"}, {"a1.ifc", ""}},
         "2 members (2 bytes)"},
        {"everything",
         {"*"},
         {{"intro.bmp", "i"},
          {"notes.txt", "n"},
          {"logo.bmp", "lo"},
          {"0_intro.bmp", "again"},
          {"LEVEL.BMP", "L"},
          {"a1.ifc", ""}},
         "6 members (10 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // A folder per label keeps one case's files out of the next one's tree. The labels contain
        // spaces, so the path must also pass through RunCli as one argument.
        const std::string out = dir / c.Label;
        fs::create_directories(out);
        std::vector<std::string> args = {"extract", archive};
        args.insert(args.end(), c.Patterns.begin(), c.Patterns.end());
        args.insert(args.end(), {"--to", out});
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(ReadTree(out), c.Written);
        // The archive and folder stand between the count and the bytes: "1 member (1 byte)" is cut
        // at position 8 into "1 member" and " (1 byte)".
        const std::size_t cut = c.Summary.find(" (");
        EXPECT_EQ(r.Err, "Extracted " + c.Summary.substr(0, cut) + " of \"" + archive +
                             "\" into \"" + out + "\"" + c.Summary.substr(cut) + "\n");
    }
}

// One pattern without a match stops the whole command: intro.bmp alone would succeed, but beside
// "x?" and "*.txt" it is not extracted either. A pattern has to fit the whole name, so "intro"
// fails, and square brackets stand for themselves.
TEST_F(CliPatterns, APatternThatMatchesNothingWritesNothing) {
    const std::string archive = dir / "p.jfl", out = dir / "out";
    WriteFile(archive, ArchiveOfStreams({{"intro.bmp", LiteralChunks(ToBytes("i"))}}));
    fs::create_directories(out);
    const struct {
        std::vector<std::string> Patterns;
        std::string Err;  // after "kelvorn-cli: "
    } cases[] = {
        {{"*.wav"}, "\"*.wav\" matches no member of \"" + archive + "\""},
        {{"intro.bmp", "x?", "*.txt"},
         "2 patterns match no member of \"" + archive + "\": \"x?\", \"*.txt\""},
        {{"intro"}, "\"intro\" matches no member of \"" + archive + "\""},
        {{"[i]ntro.bmp"}, "\"[i]ntro.bmp\" matches no member of \"" + archive + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Err);
        std::vector<std::string> args = {"extract", archive};
        args.insert(args.end(), c.Patterns.begin(), c.Patterns.end());
        args.insert(args.end(), {"--to", out});
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "kelvorn-cli: " + c.Err + "\n");
        EXPECT_TRUE(fs::is_empty(out));
    }
    // The output directory must exist, as for one member.
    const CliResult missing = Run({"extract", archive, "*", "--to", dir / "none"});
    // The pattern does match here, so the error comes from creating the first member's file, and
    // the message names that file rather than the folder.
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Err, "kelvorn-cli: Unable to create file \"" +
                               JoinPath(dir / "none", "intro.bmp") + "\"\n");
}

TEST_F(CliPatterns, VerboseLogsEachMemberAndTheFormsStayApart) {
    const std::string archive = dir / "p.jfl", out = dir / "out";
    WriteFile(archive, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("abc"))},
                                         {"*.txt", LiteralChunks(ToBytes("star"))}}));
    fs::create_directories(out);
    const CliResult verbose = Run({"extract", archive, "a.*", "--to", out, "--verbose"});
    EXPECT_EQ(verbose.ExitCode, 0) << verbose.Err;
    EXPECT_EQ(verbose.Err, "");
    // With --verbose the log on standard output takes the place of the summary. The data runs from
    // 441 to 445, four bytes for a size of 3: the stored chunk has a leading byte before "abc".
    EXPECT_EQ(Lines(verbose.Out), (std::vector<std::string>{
                                      "0:a.txt,3,441",
                                      " >>>> " + JoinPath(out, "a.txt") + " <<<",
                                      "Offset:441, size:3",
                                      "Begin position:441",
                                      "End position:445",
                                      "Final file size:3",
                                  }));
    // Without --to, NAME is one exact name: "*.txt" is the member of that name, no pattern.
    fs::remove(JoinPath(out, "a.txt"));
    if (!kCaseBlind) {  // Windows takes no "*" in a file name
        const CliResult exact = Run({"extract", archive, "*.txt", out});
        EXPECT_EQ(exact.ExitCode, 0) << exact.Err;
        // Read as a pattern, "*.txt" would have brought a.txt back as well; that file was removed
        // above so that its return would show.
        EXPECT_EQ(ReadTree(out), (std::map<std::string, std::string>{{"*.txt", "star"}}));
    }
    // The first form lacks the folder, the second has an operand too many, and the third gives
    // --to without a pattern.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"extract", archive, "a.txt"},
             {"extract", archive, "a.txt", out, "more"},
             {"extract", archive, "--to", out},
         }) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Err.substr(r.Err.size() - std::string(kelvorn_cli::kUsage).size()),
                  kelvorn_cli::kUsage);
    }
}

}  // namespace
}  // namespace kelvorn_test
