// kelvorn-cli diff: one line per difference, the summary on standard error, and diff's exit
// codes (0 the same, 1 different, 2 trouble).
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRun.h"
#include "CommandLine.h"
#include "TestSupport.h"
#include "jfl/JFLFormat.h"

namespace kelvorn_test {
namespace {

// Small archives are built from literal streams, diff is run on pairs of them, and the exit code,
// standard output and standard error are compared with full expected texts, so a change of wording
// in the command must be made here too. Archive returns the full path of what it wrote, which a
// test passes to Run and expects again in the messages. Both use the fixture's scratch folder, so
// a test's files stay apart from those of other tests.
class CliDiff : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }
    std::string Archive(const std::string& name, const Bytes& bytes) {
        WriteFile(dir / name, bytes);
        return dir / name;
    }
    ScratchDir dir;
};

// Adds the quote marks without escaping anything, so it fits paths that the command prints
// unchanged.
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

TEST_F(CliDiff, PrintsEachDifferenceAndExitsAsDiffDoes) {
    // The byte pair 0x81 'x' decodes to four x's, the same content that B holds as literals.
    const std::string a =
        Archive("a.jfl", ArchiveOfStreams({{"same", LiteralChunks(ToBytes("s"))},
                                           {"gone", {}},
                                           {"text", LiteralChunks(ToBytes("abc"))},
                                           {"runs", Bytes{0x81, 'x'}},
                                           {"last", {}}}));
    // "same" goes from entry 0 to entry 1 but is not expected as moved: same, text and runs keep
    // their order among the shared names, and "last" alone jumps ahead of them.
    const std::string b =
        Archive("b.jfl", ArchiveOfStreams({{"last", {}},
                                           {"same", LiteralChunks(ToBytes("s"))},
                                           {"text", LiteralChunks(ToBytes("abX"))},
                                           {"runs", LiteralChunks(ToBytes("xxxx"))},
                                           {"new\nline", {}}}));
    const CliResult r = Run({"diff", a, b});
    EXPECT_EQ(r.ExitCode, 1);
    // Lines follow A's table, and names found in B alone come at the end. Offsets count from 0, so
    // "abc" and "abX" differ at byte 2.
    EXPECT_EQ(Lines(r.Out),
              (std::vector<std::string>{
                  "only in A: entry 1 \"gone\"",
                  "differs: \"text\" (A entry 2, B entry 2): first difference at byte 2 (A 3 "
                  "bytes, B 3 bytes)",
                  "stored differently: \"runs\" (A entry 3, B entry 3): the same 4 bytes, stored "
                  "in other chunks (A 2 bytes, B 5 bytes)",
                  "moved: \"last\" (A entry 4, B entry 0)",
                  "only in B: entry 4 \"new\\x0aline\"",  // a name stays on one line
              }));
    // The counts overlap: "runs" and "last" are among the 3 with the same content and are counted
    // again as stored differently and moved.
    EXPECT_EQ(r.Err, "Compared " + Quoted(a) + " (A) with " + Quoted(b) +
                         " (B): 4 members in both, 3 with the same content, 1 differing, 1 stored "
                         "differently, 1 moved, 1 only in A, 1 only in B\n");

    // With no differences, the summary leaves out the counts that would be zero.
    const std::string copy = Archive("copy.jfl", ReadFile(a));
    const CliResult same = Run({"diff", a, copy});
    EXPECT_EQ(same.ExitCode, 0);
    EXPECT_EQ(same.Out, "");
    EXPECT_EQ(same.Err, "Compared " + Quoted(a) + " (A) with " + Quoted(copy) +
                            " (B): 5 members in both, 5 with the same content\n");

    // The archive itself, under its own path or another name of the same file, is held once.
    std::vector<std::string> itself = {a};
    // With an error code the link calls do not throw, so a file system without links just tests
    // fewer names.
    std::error_code ec;
    std::filesystem::create_hard_link(a, dir / "hard.jfl", ec);
    if (!ec) itself.push_back(dir / "hard.jfl");
    std::filesystem::create_symlink(a, dir / "soft.jfl", ec);
    if (!ec) itself.push_back(dir / "soft.jfl");
    for (const std::string& b : itself) {
        SCOPED_TRACE(b);
        const CliResult r = Run({"diff", a, b});
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "Compared " + Quoted(a) + " (A) with " + Quoted(b) +
                             " (B): 5 members in both, 5 with the same content\n");
    }
}

TEST_F(CliDiff, TroubleExitsWithTwo) {
    const std::string a = Archive("a.jfl", ArchiveOfStreams({}));
    // The explicit length keeps the zero bytes, which would otherwise end the string after \x02.
    const std::string damaged = Archive("d.jfl", ToBytes(std::string("\x02\0\0\0", 4)));
    // Read as a signed 32-bit count, four FF bytes are -1.
    const std::string negative = Archive("n.jfl", ToBytes("\xFF\xFF\xFF\xFF"));
    const struct {
        std::vector<std::string> Args;
        std::string Err;  // "" for a usage error
    } cases[] = {
        {{"diff", a, dir / "none.jfl"},
         "kelvorn-cli: Unable to open file " + Quoted(dir / "none.jfl") + "\n"},
        {{"diff", damaged, a},
         "kelvorn-cli: Damaged archive " + Quoted(damaged) +
             ": its table of 2 entries does not fit in its 4 bytes\n"},
        {{"diff", a, negative}, "kelvorn-cli: Range check error\n"},
        {{"diff", a}, ""},
        {{"diff", a, a, a}, ""},
        {{"diff", a, a, "--deep"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const CliResult r = Run(c.Args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        // A usage error is checked by its ending alone: the usage text must come last, whatever
        // message precedes it.
        if (c.Err.empty())
            EXPECT_EQ(r.Err.substr(r.Err.size() - std::string(kelvorn_cli::kUsage).size()),
                      kelvorn_cli::kUsage);
        else
            EXPECT_EQ(r.Err, c.Err);
    }
}

}  // namespace
}  // namespace kelvorn_test
