// kelvorn-cli's edit commands end to end: the modder's loop with update, each command's form
// and lines, and their refusals, which leave the archive byte for byte as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "CliRun.h"
#include "CommandLine.h"
#include "TestSupport.h"
#include "jfl/JFLFormat.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using JFLFile::JoinPath;

// Each test gets a scratch folder of its own, so the file names can be short and repeated between
// tests. Helpers build full paths under it, and RunCli is given the same folder with each command.
class EditCli : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }
    std::string Path(std::string_view name) const { return JoinPath(dir.Str(), name); }
    // Returns the path of what it wrote, so a file can be made right inside an argument list.
    std::string File(std::string_view name, const Bytes& bytes) const {
        WriteFile(Path(name), bytes);
        return Path(name);
    }
    // The names column of the list command, in table order.
    std::vector<std::string> Names(const std::string& archive) {
        const CliResult list = Run({"list", archive});
        // An EXPECT, since an ASSERT returns without a value and cannot stand in a function that
        // returns one.
        EXPECT_EQ(list.ExitCode, 0) << list.Err;
        std::vector<std::string> names;
        const std::vector<std::string> rows = Lines(list.Out);
        // Skips the heading and the closing line. Written as i + 1 < size because size - 1 would
        // wrap round to a huge number on empty output.
        for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
            std::istringstream row(rows[i]);
            std::string index, name;
            // Takes the second word of the row, so a name holding a space would come back cut
            // short. The tests that call this use names without spaces.
            row >> index >> name;
            names.push_back(name);
        }
        return names;
    }
    ScratchDir dir;
};

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

TEST_F(EditCli, UpdateAfterUnpackReplacesAddsAndRemoves) {
    const std::string src = Path("src"), archive = Path("game.jfl"), work = Path("work");
    fs::create_directories(src);
    fs::create_directories(work);
    WriteFile(JoinPath(src, "intro.bmp"), Concat({Repeat(0, 400), Distinct(300)}));
    WriteFile(JoinPath(src, "text.txt"), ToBytes("hello"));
    WriteFile(JoinPath(src, "old.ifc"), Distinct(50, 2));
    ASSERT_EQ(Run({"pack", src, archive, "--rle"}).ExitCode, 0);
    ASSERT_EQ(Run({"unpack", archive, work}).ExitCode, 0);
    // Unpacking game.jfl into work puts the members in work/game, so that is the folder to edit
    // and to update from.
    const std::string game = JoinPath(work, "game");
    // Read before the edit, so the expectations below follow whatever table order pack chose
    // rather than assuming one.
    const std::vector<std::string> before = Names(archive);

    // One change of each kind: text.txt differs, new.bin is unknown to the archive and old.ifc is
    // gone. intro.bmp stays as it was, so no line may name it.
    WriteFile(JoinPath(game, "text.txt"), ToBytes("hello, edited"));
    WriteFile(JoinPath(game, "new.bin"), Distinct(1000, 3));
    fs::remove(JoinPath(game, "old.ifc"));
    const CliResult update = Run({"update", archive, game, "--remove-missing", "--rle"});
    ASSERT_EQ(update.ExitCode, 0) << update.Err;
    // One line per change: members in table order, then the new files.
    std::string lines;
    // With a table of intro.bmp, old.ifc, text.txt this gives "removed: old.ifc" and then
    // "replaced: text.txt"; intro.bmp adds nothing.
    for (const std::string& name : before)
        if (name == "text.txt")
            lines += "replaced: text.txt\n";
        else if (name == "old.ifc")
            lines += "removed: old.ifc\n";
    EXPECT_EQ(update.Out, lines + "added: new.bin\n");
    // rfind with position 0 tries only the start of the string, so it is a "starts with" test. The
    // text stops at " in " because the time taken differs from run to run. The size is read after
    // the update, so it must be that of the new archive.
    EXPECT_EQ(update.Err.rfind("Edited " + Quoted(archive) + ": 1 added, 1 replaced, 1 removed (" +
                                   std::to_string(fs::file_size(archive)) + " bytes) in ",
                               0),
              0u)
        << update.Err;

    std::vector<std::string> expected;
    // A removal closes its gap and a replacement keeps its place, so the old order stands without
    // old.ifc, and the new member goes last.
    for (const std::string& name : before)
        if (name != "old.ifc") expected.push_back(name);
    expected.push_back("new.bin");
    EXPECT_EQ(Names(archive), expected);
    const CliResult verify = Run({"verify", archive, game});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out;
    const CliResult deep = Run({"check", archive, "--deep"});
    EXPECT_EQ(deep.ExitCode, 0) << deep.Out;

    // In line now: nothing to change, and the archive is not touched.
    const Bytes inLine = ReadFile(archive);
    // This run leaves out --rle although the archive was packed and updated with it: how a member
    // would be stored is not a reason to replace it.
    const CliResult again = Run({"update", archive, game, "--remove-missing"});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out, "");
    EXPECT_EQ(again.Err, "Nothing to change: " + Quoted(archive) + " is left as it was\n");
    EXPECT_EQ(ReadFile(archive), inLine);
}

// A window shows an archive for hours: its reader holds the file only while it reads, so an edit
// meanwhile goes through, and the reader learns that the table it holds is stale.
TEST_F(EditCli, AReaderBetweenReadsDoesNotHoldOffAnEditAndSeesTheChange) {
    const std::string archive = Path("shown.jfl");
    WriteFile(archive, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("a"))}}));
    // After Close the reader still has the table it read, with a.txt alone, but no longer has the
    // file open.
    JFLFile::TJFLArchive reader;
    reader.OpenForReading(archive);
    reader.Close();

    const CliResult add = Run({"add", archive, File("x.txt", ToBytes("x"))});
    EXPECT_EQ(add.ExitCode, 0) << add.Err;
    EXPECT_TRUE(reader.ChangedOnDisk());
    // Reopen goes on with the table already held, so it must throw once that table is stale.
    // OpenForReading below reads the table anew and works on the same object.
    EXPECT_THROW(reader.Reopen(), JFLFile::EJFLArchiveChanged);
    reader.OpenForReading(archive);
    // An ASSERT, since entry 1 exists only if the added member is seen.
    ASSERT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.EntryName(1), "x.txt");
}

TEST_F(EditCli, EachCommandPrintsItsChanges) {
    // The second name starts with # on purpose, to tell a member's name from an entry number in an
    // address.
    const std::string archive =
        File("a.jfl", ArchiveOfStreams({{"one", LiteralChunks(ToBytes("1"))},
                                        {"#two", LiteralChunks(ToBytes("2"))},
                                        {"three", LiteralChunks(ToBytes("3"))}}));
    const std::string x = File("x.dat", ToBytes("x")), y = File("y.dat", ToBytes("y"));
    // The steps share one archive, and each starts from the names the step before left. "#4" is an
    // entry number, here y.dat, while "##two" means the member named "#two". Removing "#4" and
    // "three" prints in the order of the command line, not of the table. That leaves three
    // entries, so "#2" in the rename is x.dat. With --as one --replace, the bytes of x.dat go into
    // "one", which keeps its place at #0.
    struct {
        std::vector<std::string> Args;
        const char* Out;
        std::vector<std::string> Names;
    } const steps[] = {
        {{"add", archive, x, y},
         "added: x.dat\nadded: y.dat\n",
         {"one", "#two", "three", "x.dat", "y.dat"}},
        {{"add", archive, x, "--as", "one", "--replace"},
         "replaced: one\n",
         {"one", "#two", "three", "x.dat", "y.dat"}},
        {{"replace", archive, "##two", y},
         "replaced: #two\n",
         {"one", "#two", "three", "x.dat", "y.dat"}},
        {{"remove", archive, "#4", "three"},
         "removed: y.dat\nremoved: three\n",
         {"one", "#two", "x.dat"}},
        {{"rename", archive, "#2", "renamed.dat", "--verbose"},
         "renamed: x.dat -> renamed.dat\n",
         {"one", "#two", "renamed.dat"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Args[0]);
        const CliResult r = Run(step.Args);
        // Stops the test at the first failed step, since the later steps count on its result.
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        // With --verbose the details go to standard output ahead of the change lines, so only the
        // end is compared, and standard error has no summary. Without it, standard output is the
        // change lines alone and the summary is one line on standard error.
        if (step.Args.back() == "--verbose") {
            EXPECT_NE(r.Out.find("Position:"), std::string::npos) << r.Out;
            EXPECT_EQ(r.Out.substr(r.Out.size() - std::string(step.Out).size()), step.Out);
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(r.Out, step.Out);
            EXPECT_EQ(Lines(r.Err).size(), 1u) << r.Err;
        }
        EXPECT_EQ(Names(archive), step.Names);
    }
    const CliResult list = Run({"list", archive});
    // Row 0 is the heading, so row 1 is the first entry. Its number is shown as "#0", the form the
    // commands take as an address.
    EXPECT_EQ(Lines(list.Out)[1].find("   #0  one "), 0u) << list.Out;
    const CliResult deep = Run({"check", archive, "--deep"});
    EXPECT_EQ(deep.ExitCode, 0) << deep.Out;
}

TEST_F(EditCli, RefusalsLeaveTheArchiveAsItWas) {
    const Bytes original = ArchiveOfStreams(
        {{"a.txt", LiteralChunks(ToBytes("a"))}, {"b.txt", LiteralChunks(ToBytes("b"))}});
    const std::string archive = File("a.jfl", original);
    // Has the same name as a member, so a plain add of it collides with entry #0.
    const std::string f = File("a.txt", ToBytes("new"));
    // One byte over the limit of 200 that the refusal names.
    const std::string tooLong(201, 'n');
    struct {
        std::vector<std::string> Args;
        // 1 when a well-formed command cannot be carried out, 2 when the command line itself is
        // wrong: --as with two files, a replace without its file, --rle given to rename.
        int Exit;
        std::string Err;  // the start of standard error
    } const cases[] = {
        {{"replace", archive, "c.txt", f},
         1,
         "kelvorn-cli: \"c.txt\" is not a member of " + Quoted(archive)},
        {{"remove", archive, "#2"},
         1,
         "kelvorn-cli: " + Quoted(archive) + " has no entry #2 (its entries are #0 to #1)"},
        {{"add", archive, f},
         1,
         "kelvorn-cli: " + Quoted(archive) +
             " already holds a member named \"a.txt\" (entry #0); replacing it takes --replace"},
        {{"add", archive, f, "--as", tooLong},
         1,
         "kelvorn-cli: Name \"" + tooLong + "\" refused: longer than 200 bytes (201)"},
        {{"rename", archive, "a.txt", "b.txt"},
         1,
         "kelvorn-cli: " + Quoted(archive) + " already holds a member named \"b.txt\" (entry #1)"},
        {{"update", archive, Path("nowhere")},
         1,
         "kelvorn-cli: " + Quoted(Path("nowhere")) + " is not a directory"},
        {{"replace", archive, "a.txt", Path("missing.txt")},
         1,
         "kelvorn-cli: Unable to open file " + Quoted(Path("missing.txt"))},
        {{"add", Path("none.jfl"), f},
         1,
         "kelvorn-cli: Unable to open file " + Quoted(Path("none.jfl"))},
        {{"add", archive, f, f, "--as", "x"}, 2, "kelvorn-cli: --as: names a single FILE, not 2"},
        {{"replace", archive, "a.txt"}, 2, "kelvorn-cli: "},
        {{"rename", archive, "a.txt", "c.txt", "--rle"}, 2, "kelvorn-cli: "},
    };
    for (const auto& c : cases) {
        // Each row has at least three arguments, which Args[2] relies on; a new row must keep to
        // that.
        SCOPED_TRACE(c.Args[0] + " " + c.Args[2]);
        const CliResult r = Run(c.Args);
        EXPECT_EQ(r.ExitCode, c.Exit);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind(c.Err, 0), 0u) << r.Err;
        // Compared after each case, so a command that did write is the one the trace names.
        EXPECT_EQ(ReadFile(archive), original);
    }
    EXPECT_FALSE(fs::exists(Path("none.jfl")));
    // Neither a new archive nor a leftover working file may stay in the folder after the refusals.
    EXPECT_EQ(NamesIn(dir.Str()), (std::set<std::string>{"a.jfl", "a.txt"}));
}

// With --names the names on the command line and of the files are text, stored in the code
// page: an address, a new name and an added file's name alike.
TEST_F(EditCli, NamesInACodePage) {
    // In CP1251 the capitals from U+0410 on are the bytes from 0xC0 on, so U+041F is 0xCF, the
    // first byte here. The rename below finds this member only if the text in privet is turned
    // into these same bytes.
    const std::string archive = File(
        "a.jfl", ArchiveOfStreams({{"\xCF\xF0\xE8\xE2\xE5\xF2.txt", LiteralChunks(ToBytes("1"))},
                                   {"plain.txt", LiteralChunks(ToBytes("2"))}}));
    // u8 literals are made of char8_t, which does not convert to std::string by itself; this
    // copies the UTF-8 bytes unchanged.
    auto text = [](std::u8string_view s) { return std::string(s.begin(), s.end()); };
    const std::string privet = text(u8"\u041F\u0440\u0438\u0432\u0435\u0442.txt");
    const std::string abcText = text(u8"\u0410\u0411\u0412.txt");
    const std::u8string world = u8"\u041C\u0438\u0440.bmp";
    const std::string worldText = text(world);
    const std::string base = dir.Str();
    // A path built from a u8string is taken as UTF-8 on every platform, where a plain string on
    // Windows would be read in the local code page. The stream is a temporary, so the file is
    // written and closed before the add below.
    std::ofstream(fs::path(std::u8string(base.begin(), base.end())) / world, std::ios::binary)
        << "3";  // by its wide name on Windows

    const CliResult rename = Run({"rename", archive, "--names", "CP1251", privet, abcText});
    ASSERT_EQ(rename.ExitCode, 0) << rename.Err;
    const CliResult add = Run({"add", archive, JoinPath(base, worldText), "--names", "CP1251"});
    ASSERT_EQ(add.ExitCode, 0) << add.Err;
    // Printed as the UTF-8 text, though the table holds CP1251 bytes.
    EXPECT_EQ(add.Out, "added: " + worldText + "\n");

    const Bytes after = ReadFile(archive);
    // Reads the name from the raw table, past the count, i whole entries and the 16 bytes ahead of
    // the name, so the stored bytes are checked and not the text a command shows. strnlen stops at
    // the field's end, as a name that fills it has no closing zero.
    auto nameAt = [&](std::size_t i) {
        const char* field = reinterpret_cast<const char*>(after.data()) + JFLFile::kCountSize +
                            i * JFLFile::kEntrySize + 16;
        return std::string(field, strnlen(field, JFLFile::kNameSize));
    };
    EXPECT_EQ(nameAt(0), "\xC0\xC1\xC2.txt");
    EXPECT_EQ(nameAt(1), "plain.txt");
    EXPECT_EQ(nameAt(2), "\xCC\xE8\xF0.bmp");
    EXPECT_EQ(Run({"check", archive, "--deep"}).ExitCode, 0);
}

#ifndef _WIN32
TEST_F(EditCli, AnInterruptedEditLeavesTheArchiveAsItWas) {
    const Bytes original = ArchiveOfStreams(
        {{"a.bmp", LiteralChunks(ToBytes("a"))}, {"b.txt", LiteralChunks(Distinct(3000))}});
    const std::string archive = File("a.jfl", original);
    // Runs of every length keep the compressor reporting a "Block length=" line per block;
    // with nobody reading them the edit stops part way, on a full pipe, until told.
    Bytes runs;
    // Run i is 3 + i % 200 bytes long, so 3 to 202, and neighbouring runs differ in value and do
    // not merge. It stops with the first run that reaches 8 MiB.
    for (std::size_t i = 0; runs.size() < (8u << 20); ++i)
        runs.insert(runs.end(), 3 + i % 200, static_cast<std::uint8_t>(i));
    const std::string file = File("runs.bmp", runs);
    int messages[2];
    ASSERT_EQ(pipe(messages), 0);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int pid =
        SpawnCli({"replace", archive, "a.bmp", file, "--rle", "--verbose"}, devNull, messages[1]);
    close(devNull);
    // The test must drop its own copy of the writing end, or ReadAll would never see the end of
    // the pipe.
    close(messages[1]);
    ASSERT_GT(pid, 0);
    bool going = false;
    // FIONREAD tells how many bytes wait in the pipe without taking them out. 60000 of them show
    // the edit well under way. The wait is about ten seconds at the least before giving up, in
    // steps of 1 ms.
    for (int i = 0; i < 10000 && !going; ++i) {
        int queued = 0;
        going = ioctl(messages[0], FIONREAD, &queued) == 0 && queued >= 60000;
        if (!going) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Not an ASSERT, so that the process is still told to stop and waited for.
    EXPECT_TRUE(going) << "the edit never got going";
    kill(pid, SIGINT);
    // Reading must come before WaitCli: it empties the pipe, and a process stuck writing to a full
    // one could not print its last line and exit.
    const std::string told = ReadAll(messages[0]);
    close(messages[0]);
    // The shell's convention for a process ended by a signal: 128 + 2 = 130.
    EXPECT_EQ(WaitCli(pid), 128 + SIGINT);
    EXPECT_EQ(Lines(told).back(), "kelvorn-cli: Interrupted");
    EXPECT_EQ(ReadFile(archive), original);
    // The half-made result must be gone as well; only the archive and the input file remain.
    EXPECT_EQ(NamesIn(dir.Str()), (std::set<std::string>{"a.jfl", "runs.bmp"}));
}
#endif

}  // namespace
}  // namespace kelvorn_test
