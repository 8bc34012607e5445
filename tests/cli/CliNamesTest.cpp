// kelvorn-cli --names: archives whose names are stored in a Windows code page, through every
// command that reads or writes names and back to the same bytes; names that do not convert
// are refused, never altered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CliRun.h"
#include "CommandLine.h"
#include "TestSupport.h"
#include "jfl/Paths.h"
#include "jfl/Utf8.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using JFLFile::JoinPath;

std::string Utf8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

// A file named by UTF-8 text (on Windows the wide name it spells).
fs::path PathOf(const std::string& dir, const std::string& text) {
    // Both parts go in as char8_t text, which std::filesystem reads as UTF-8; a plain std::string
    // would be taken in the ANSI code page on Windows and name another file.
    return fs::path(std::u8string(dir.begin(), dir.end())) /
           std::u8string(text.begin(), text.end());
}

// A file that cannot be opened reads as an empty string, so a missing member shows up as a
// mismatch with its expected text, which is not empty.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class CliNames : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }
    std::string Path(std::string_view name) const { return JoinPath(dir.Str(), name); }
    ScratchDir dir;
};

// The same name in its two forms. Using the text as content as well ties data to name: a member
// written under another's name fails the comparison.
struct Member {
    std::string Stored;  // in the code page
    std::string Text;    // UTF-8, also the member's content
};

struct RoundTripCase {
    const char* Encoding;
    std::vector<Member> Members;
};

// One chain per code page: an archive built from stored bytes is listed, unpacked with a
// description, packed again and compared byte for byte with the start. Later commands rely on what
// earlier ones left: verify needs the unpacked folder, diff the second archive.
TEST_F(CliNames, EveryCommandTakesTheNamesAsTextAndPackGivesTheSameBytesBack) {
    const RoundTripCase cases[] = {
        {"CP1251",
         {{"\xCF\xF0\xE8\xE2\xE5\xF2.txt", Utf8(u8"Привет.txt")},
          {"\xC0\xC1\xC2.bmp", Utf8(u8"АБВ.bmp")},
          {"plain.txt", "plain.txt"}}},
        // "ソ" ends in the byte of "\": in the text it is no separator.
        {"CP932",
         {{"\x83\x5C\x83\x74\x83\x67.bmp", Utf8(u8"ソフト.bmp")},
          {"\x93\xFA\x96\x7B.txt", Utf8(u8"日本.txt")},
          {"plain.txt", "plain.txt"}}},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.Encoding);
        const std::string e = c.Encoding;
        std::vector<std::pair<std::string, Bytes>> members;
        for (const Member& m : c.Members)
            members.push_back({m.Stored, LiteralChunks(ToBytes(m.Text))});
        const Bytes original = ArchiveOfStreams(members);
        const std::string archive = Path(e + ".jfl"), out = Path(e + "-out");
        // unpack makes a folder named after the archive inside the output folder: CP1251.jfl ends
        // up in CP1251-out/CP1251.
        const std::string unpacked = JoinPath(out, e), description = Path(e + ".txt");
        WriteFile(archive, original);
        fs::create_directories(out);

        const CliResult list = Run({"list", archive, "--names", e});
        EXPECT_EQ(list.ExitCode, 0) << list.Err;
        EXPECT_EQ(list.Err, "");
        const std::vector<std::string> rows = Lines(list.Out);
        // One line comes before the rows and one after them, so three members give five lines. The
        // assertion stops here because the loop below indexes the rows.
        ASSERT_EQ(rows.size(), c.Members.size() + 2) << list.Out;
        // A position of 0 means the line begins with this text; the space at the end shows that
        // the name stops there.
        for (std::size_t i = 0; i < c.Members.size(); ++i)
            EXPECT_EQ(rows[i + 1].find("   #" + std::to_string(i) + "  " + c.Members[i].Text + " "),
                      0u)
                << rows[i + 1];

        const CliResult unpack =
            Run({"unpack", archive, out, "--names", e, "--describe", description});
        ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
        const std::string text = ReadText(description);
        for (const Member& m : c.Members) {
            EXPECT_EQ(Slurp(PathOf(unpacked, m.Text)), m.Text);
            EXPECT_NE(text.find("Original filename:" + m.Text + "\r\nSuggested filename:" + m.Text +
                                "\r\n"),
                      std::string::npos)
                << text;
        }

        // The members stand in no sorted order: the CP1251 name starting with byte CF comes before
        // the one starting with C0. The description hands that order to pack, without which the
        // bytes need not match.
        const CliResult pack =
            Run({"pack", unpacked, Path(e + "-again.jfl"), "--names", e, "--order", description});
        ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
        EXPECT_EQ(ReadFile(Path(e + "-again.jfl")), original);

        // describe leaves a file that is compared after the loop with the text unpack wrote, so
        // both ways of describing have to agree.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"verify", archive, unpacked},
                 {"check", archive, "--deep"},
                 {"check", archive},
                 {"describe", archive, Path(e + "-again.txt")},
                 {"diff", archive, Path(e + "-again.jfl")},
             }) {
            SCOPED_TRACE(args[0]);
            std::vector<std::string> withNames = args;
            withNames.insert(withNames.end(), {"--names", e});
            const CliResult r = Run(withNames);
            EXPECT_EQ(r.ExitCode, 0) << r.Err;
        }
        EXPECT_EQ(ReadText(Path(e + "-again.txt")), text);

        // Names typed on the command line are text too.
        const std::string one = Path(e + "-one"), some = Path(e + "-some");
        fs::create_directories(one);
        const CliResult extract = Run({"extract", archive, c.Members[0].Text, one, "--names", e});
        EXPECT_EQ(extract.ExitCode, 0) << extract.Err;
        EXPECT_EQ(Slurp(PathOf(one, c.Members[0].Text)), c.Members[0].Text);
        fs::create_directories(some);
        char32_t cp;
        // The pattern must end on a whole character, or the argument would be broken UTF-8.
        // Utf8SequenceAt gives the length of the first one in bytes: 2 for "А", 3 for "日". The
        // value in cp is not needed.
        const std::string firstLetter =
            c.Members[1].Text.substr(0, JFLFile::Utf8SequenceAt(c.Members[1].Text, 0, cp));
        const CliResult matching =
            Run({"extract", archive, firstLetter + "*", "--to", some, "--names", e});
        EXPECT_EQ(matching.ExitCode, 0) << matching.Err;
        EXPECT_EQ(Slurp(PathOf(some, c.Members[1].Text)), c.Members[1].Text);
    }
}

// The note goes to standard error, so with --json standard output remains a document that parses.
// One name of the two is counted, b.txt being ASCII and so UTF-8 as well.
TEST_F(CliNames, ListSaysThatNamesMayHelpWhenNamesAreNotUtf8) {
    const std::string archive = Path("a.jfl");
    WriteFile(archive, ArchiveOfStreams({{"\xCF\xF0\xE8\xE2\xE5\xF2.txt", {}}, {"b.txt", {}}}));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list", archive}, {"list", archive, "--json"}}) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Err,
                  "kelvorn-cli: note: 1 name is not UTF-8 text; --names with the code page of the "
                  "machine that made the archive (e.g. --names CP1251, --names CP932) may show "
                  "names as they were meant\n");
    }
    WriteFile(archive, ArchiveOfStreams({{Utf8(u8"Привет.txt"), {}}}));
    EXPECT_EQ(Run({"list", archive}).Err, "");
}

TEST_F(CliNames, NamesThatDoNotConvertAreRefusedBeforeAnythingIsWritten) {
    // A file name CP1251 cannot hold: pack leaves the existing archive as it was.
    const std::string src = Path("src"), archive = Path("keep.jfl");
    fs::create_directories(src);
    std::ofstream(PathOf(src, Utf8(u8"日本.txt"))) << "x";
    std::ofstream(PathOf(src, "a.txt")) << "a";
    // A marker, not a real archive: finding it unchanged afterwards shows that the refused pack
    // did not write over it. a.txt would convert, yet one bad name stops the whole pack.
    WriteFile(archive, ToBytes("not touched"));
    const CliResult pack = Run({"pack", src, archive, "--names", "CP1251"});
    EXPECT_EQ(pack.ExitCode, 1);
    EXPECT_EQ(pack.Err, "kelvorn-cli: 1 file name cannot be stored in CP1251 (\"" +
                            JoinPath(src, Utf8(u8"日本.txt")) +
                            "\": a character of it is not in CP1251)\n");
    EXPECT_EQ(ReadFile(archive), ToBytes("not touched"));

    // A stored name that is no CP932 text: every command refuses the archive, and says which
    // entry and what bytes.
    const std::string bad = Path("bad.jfl"), out = Path("out"), other = Path("other.jfl");
    // Entries count from 0, so the bad name is entry 1; the message gives its six bytes in
    // hexadecimal because they have no text to show.
    WriteFile(bad, ArchiveOfStreams({{"ok.txt", {}}, {"a\xFF.txt", {}}}));
    // A readable archive without members, so that diff can fail on bad.jfl alone.
    WriteFile(other, ArchiveOfStreams({}));
    fs::create_directories(out);
    const std::string message =
        "kelvorn-cli: 1 name of \"" + bad + "\" is not CP932 text (entry 1: 61 FF 2E 74 78 74)\n";
    // Asking for ok.txt, whose name does convert, fails like the rest: one bad name refuses the
    // whole archive. diff ends with 2 where the others end with 1.
    const struct {
        std::vector<std::string> Args;
        int ExitCode;
    } commands[] = {
        {{"list", bad}, 1},
        {{"list", bad, "--json"}, 1},
        {{"unpack", bad, out}, 1},
        {{"extract", bad, "ok.txt", out}, 1},
        {{"extract", bad, "*", "--to", out}, 1},
        {{"describe", bad, Path("d.txt")}, 1},
        {{"verify", bad, out}, 1},
        {{"check", bad}, 1},
        {{"check", bad, "--deep"}, 1},
        {{"diff", bad, other}, 2},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args.back());
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--names", "CP932"});
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, c.ExitCode);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, message);
    }
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_FALSE(fs::exists(Path("d.txt")));
}

// No archive or source folder is made here, so a command that opened its files first would fail
// with another message. Exit code 2 and the usage text show that the option is judged beforehand;
// the last case leaves it without a value.
TEST_F(CliNames, AnUnknownEncodingIsAUsageError) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", Path("a.jfl"), "--names", "CP99999"},
             {"pack", Path("src"), Path("a.jfl"), "--names", "latin"},
             {"diff", Path("a.jfl"), Path("b.jfl"), "--names", "CP37"},
             {"unpack", Path("a.jfl"), Path("out"), "--names"},
         }) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const CliResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        const std::string usage = kelvorn_cli::kUsage;
        // The sizes are unsigned: with a shorter error text the subtraction below would wrap
        // around and substr would throw.
        ASSERT_GE(r.Err.size(), usage.size());
        EXPECT_EQ(r.Err.substr(r.Err.size() - usage.size()), usage);
        EXPECT_EQ(Lines(r.Err).size(), Lines(usage).size() + 1) << r.Err;
    }
    EXPECT_EQ(
        Run({"list", Path("a.jfl"), "--names", "CP99999"})
            .Err.rfind(
                "kelvorn-cli: --names: unknown encoding \"CP99999\" (e.g. CP1251, CP1252, CP932, "
                "CP936, UTF-8: \"CP\" and a Windows code page number)\n",
                0),
        0u);
    EXPECT_FALSE(fs::exists(Path("a.jfl")));
}

}  // namespace
}  // namespace kelvorn_test
