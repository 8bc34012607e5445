// kelvorn-cli's undo, redo and history end to end: what each prints and exits with over a
// history of edits and a pack, the history as JSON, the warning when the history cannot be
// written, and commands killed at random moments (an edit, an undo), after which the archive is
// one of its two versions and undo gives exactly the one before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include "CliRun.h"
#include "TestSupport.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using JFLFile::JoinPath;

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Gives each test a history and an archive of its own. The order of the members matters: src and
// archive are built by Path, which uses dir, so dir must be declared before them.
class HistoryCli : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }
    std::string Path(std::string_view name) const { return JoinPath(dir.Str(), name); }
    // A folder "src" of `count` files of `size` bytes each, packed into the archive.
    void Packed(int count, std::size_t size) {
        fs::create_directories(src);
        // The seed is i + 1, so each file has data of its own and a mix-up between members shows
        // in the bytes.
        for (int i = 0; i < count; ++i)
            WriteFile(JoinPath(src, "f" + std::to_string(i) + ".bin"),
                      Distinct(size, static_cast<std::uint32_t>(i + 1)));
        const CliResult pack = Run({"pack", src, archive});
        // Being in a helper, this ASSERT leaves only Packed; the calling test goes on with its
        // failure recorded.
        ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    }
    OwnStateFolder state;
    ScratchDir dir;
    const std::string src = Path("src");
    const std::string archive = Path("game.jfl");
};

TEST_F(HistoryCli, UndoRedoAndHistoryWalkTheRecordedChanges) {
    Packed(3, 300);
    WriteFile(Path("h.txt"), ToBytes("hello"));
    // versions[0] is the archive as first packed and versions[k] the archive after the k-th
    // change. The Version numbers in the steps below are places in this list.
    std::vector<Bytes> versions = {ReadFile(archive)};
    const std::vector<std::vector<std::string>> changes = {
        {"add", archive, Path("h.txt")},
        {"remove", archive, "f1.bin", "f2.bin"},
        {"rename", archive, "f0.bin", "first.bin"},
        {"pack", src, archive},
    };
    for (const auto& change : changes) {
        const CliResult r = Run(change);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        // A warning here would mean the change was made but not recorded, and the undo steps would
        // fail further on for a less clear reason.
        EXPECT_EQ(r.Err.find("warning"), std::string::npos) << r.Err;
        versions.push_back(ReadFile(archive));
    }

    const CliResult history = Run({"history", archive});
    ASSERT_EQ(history.ExitCode, 0) << history.Err;
    const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  ");
    // The times differ on every run, so each is replaced by a fixed word and the rest can be
    // compared exactly.
    std::string shown = std::regex_replace(history.Out, stamp, "WHEN  ");
    EXPECT_EQ(shown,
              "WHEN  pack\n"
              "WHEN  rename of 1 member\n"
              "    renamed: f0.bin -> first.bin\n"
              "WHEN  remove of 2 members\n"
              "    removed: f1.bin\n"
              "    removed: f2.bin\n"
              "WHEN  add of 1 member\n"
              "    added: h.txt\n");
    // Five commands have written the archive, but the count is 4: the pack that created it had no
    // version before it to go back to. The second pack, over an existing archive, does count,
    // though it lists no members.
    EXPECT_EQ(
        history.Err.rfind("History of " + Quoted(archive) + ": 4 changes, 0 undone (kept in ", 0),
        0u)
        << history.Err;

    // Each step: what it prints, and the version it leaves.
    struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Out;
        std::string Err;  // how standard error starts
        std::size_t Version;
    } const steps[] = {
        {{"undo", archive}, 0, "", "Undid pack in " + Quoted(archive) + " (", 3},
        {{"undo", archive},
         0,
         "renamed: first.bin -> f0.bin\n",
         "Undid rename of 1 member in " + Quoted(archive),
         2},
        {{"undo", archive}, 0, "added: f2.bin\nadded: f1.bin\n", "Undid remove of 2 members", 1},
        {{"redo", archive},
         0,
         "removed: f1.bin\nremoved: f2.bin\n",
         "Redid remove of 2 members",
         2},
        {{"undo", archive}, 0, "added: f2.bin\nadded: f1.bin\n", "Undid remove of 2 members", 1},
        {{"undo", archive}, 0, "removed: h.txt\n", "Undid add of 1 member", 0},
        {{"undo", archive}, 1, "", "kelvorn-cli: Nothing to undo in " + Quoted(archive) + "\n", 0},
        {{"redo", archive}, 0, "added: h.txt\n", "Redid add of 1 member", 1},
        {{"redo", archive}, 0, "removed: f1.bin\nremoved: f2.bin\n", "Redid remove", 2},
        {{"redo", archive}, 0, "renamed: f0.bin -> first.bin\n", "Redid rename", 3},
        {{"redo", archive}, 0, "", "Redid pack", 4},
        {{"redo", archive}, 1, "", "kelvorn-cli: Nothing to redo in " + Quoted(archive) + "\n", 4},
        {{"undo", archive}, 0, "", "Undid pack", 3},
        {{"undo", archive}, 0, "renamed: first.bin -> f0.bin\n", "Undid rename", 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Args[0] + " to version " + std::to_string(s.Version));
        const CliResult r = Run(s.Args);
        EXPECT_EQ(r.ExitCode, s.Exit) << r.Err;
        EXPECT_EQ(r.Out, s.Out);
        EXPECT_EQ(r.Err.rfind(s.Err, 0), 0u) << r.Err;
        // Byte for byte, so going back must restore the very same file and not just the same
        // members.
        EXPECT_EQ(ReadFile(archive), versions[s.Version]);
    }

    // As JSON: newest first, what each did, and whether it is undone.
    const CliResult json = Run({"history", archive, "--json"});
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const nlohmann::json doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc.at("archive"), archive);
    const nlohmann::json& v = doc.at("versions");
    // Undone changes stay in the history for as long as they can be redone, so all four are still
    // there.
    ASSERT_EQ(v.size(), 4u);
    const std::regex utc("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
    const char* const commands[] = {"pack", "rename", "remove", "add"};
    // The archive stands at version 2, so the two newest changes, the pack and the rename, are
    // undone while the remove and the add are in force.
    const bool undone[] = {true, true, false, false};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::regex_match(v[i].at("when").get<std::string>(), utc)) << v[i].at("when");
        EXPECT_EQ(v[i].at("command"), commands[i]);
        EXPECT_EQ(v[i].at("undone"), undone[i]);
    }
    EXPECT_EQ(v[0].at("what"), "pack");
    // A pack has an empty list and not a missing key; at() would throw if the key were absent.
    EXPECT_EQ(v[0].at("changes"), nlohmann::json::array());
    EXPECT_EQ(v[1].at("changes"),
              nlohmann::json::parse(
                  R"([{"kind": "renamed", "name": "f0.bin", "new_name": "first.bin"}])"));
    EXPECT_EQ(v[2].at("what"), "remove of 2 members");
    EXPECT_EQ(
        v[2].at("changes"),
        nlohmann::json::parse(
            R"([{"kind": "removed", "name": "f1.bin"}, {"kind": "removed", "name": "f2.bin"}])"));

    // A new change drops what could be redone.
    ASSERT_EQ(Run({"remove", archive, "h.txt"}).ExitCode, 0);
    // Of the four changes the two undone ones are dropped and the new remove is added: 4 - 2 + 1 =
    // 3, none undone. The redo at the end therefore finds nothing and fails.
    const CliResult after = Run({"history", archive});
    EXPECT_EQ(Lines(std::regex_replace(after.Out, stamp, "WHEN  "))[0], "WHEN  remove of 1 member");
    EXPECT_NE(after.Err.find(": 3 changes, 0 undone ("), std::string::npos) << after.Err;
    EXPECT_EQ(Run({"redo", archive}).ExitCode, 1);
}

TEST_F(HistoryCli, AnArchiveChangedElsewhereIsNotUndone) {
    Packed(2, 200);
    ASSERT_EQ(Run({"remove", archive, "f0.bin"}).ExitCode, 0);
    // Another program writes the archive anew, with bytes of its own.
    const Bytes theirs = ArchiveOfStreams({{"theirs", LiteralChunks(ToBytes("theirs"))}});
    // Written beside the archive and then renamed over it, so the path now leads to a different
    // file.
    WriteFile(Path("theirs.jfl"), theirs);
    fs::rename(Path("theirs.jfl"), archive);
    const CliResult undo = Run({"undo", archive});
    EXPECT_EQ(undo.ExitCode, 1);
    EXPECT_EQ(undo.Err,
              "kelvorn-cli: " + Quoted(archive) +
                  " not undone: another program changed it since Kelvorn last wrote it\n");
    // The refused undo must leave the other program's bytes alone, even though the history still
    // holds a version from before the remove.
    EXPECT_EQ(ReadFile(archive), theirs);
    // Showing the history is still allowed then; it adds a note where undo refuses.
    const CliResult history = Run({"history", archive});
    EXPECT_NE(history.Err.find("kelvorn-cli: note: " + Quoted(archive) +
                               " was changed by another program since Kelvorn last wrote it"),
              std::string::npos)
        << history.Err;
}

// A change goes on when its history cannot be written, with a warning that names the history.
TEST_F(HistoryCli, AHistoryThatCannotBeWrittenIsAWarning) {
    Packed(2, 200);
    // A plain file now has the name of the folder the history goes in, so no folder can be made
    // there. This fails for any user, where taking away write permission would not stop root.
    WriteFile((state.Path() / "kelvorn").string(), ToBytes("a file where a folder belongs"));
    // The remove takes f0.bin out and the pack from src brings it back, so both commands really
    // change the archive.
    for (const std::vector<std::string>& change :
         {std::vector<std::string>{"remove", archive, "f0.bin"},
          std::vector<std::string>{"pack", src, archive}}) {
        SCOPED_TRACE(change[0]);
        const Bytes before = ReadFile(archive);
        const CliResult r = Run(change);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        // The change itself must be made; only the chance to undo it is lost.
        EXPECT_NE(ReadFile(archive), before);
        EXPECT_EQ(r.Err.rfind("kelvorn-cli: warning: This change of " + Quoted(archive) +
                                  " cannot be undone: its history (",
                              0),
                  0u)
            << r.Err;
        EXPECT_NE(r.Err.find(state.Path().string()), std::string::npos) << r.Err;
    }
    const Bytes now = ReadFile(archive);
    const CliResult undo = Run({"undo", archive});
    // Nothing was recorded for either change, so undo has to fail and keep the archive as it is.
    EXPECT_EQ(undo.ExitCode, 1);
    EXPECT_EQ(ReadFile(archive), now);
}

#ifndef _WIN32
// kelvorn-cli killed at random moments of an edit and of an undo: the archive is always one of
// the two versions, whole, and undo then gives exactly the version before it.
TEST_F(HistoryCli, KilledAtRandomMomentsTheArchiveAndItsHistoryAgree) {
    const std::string member = Path("member.bin");
    WriteFile(member, Distinct(300000, 9));
    // A fixed seed, so the random numbers do not add to what varies between runs; the delays still
    // scale with the time measured below.
    std::mt19937 random(20261218);
    struct {
        const char* Label;
        std::vector<std::vector<std::string>> Before;  // the changes before, each a version
        std::vector<std::string> Killed;
        bool Undoes;  // the killed command goes back one version, else on to a new one
    } const cases[] = {
        {"replace", {{"remove", archive, "f0.bin"}}, {"replace", archive, "f1.bin", member}, false},
        {"undo",
         {{"remove", archive, "f0.bin"}, {"replace", archive, "f1.bin", member}},
         {"undo", archive},
         true},
    };
    for (const auto& c : cases) {
        // The versions before the command, and with the one it makes when nothing stops it.
        const auto arrange = [&] {
            fs::remove_all(src);
            fs::remove(archive);
            Packed(40, 60000);
            std::vector<Bytes> made = {ReadFile(archive)};
            for (const auto& change : c.Before) {
                EXPECT_EQ(Run(change).ExitCode, 0);
                made.push_back(ReadFile(archive));
            }
            return made;
        };
        std::vector<Bytes> versions;
        std::chrono::microseconds took{};
        {
            // A history of its own for the undisturbed run, so that its records do not reach the
            // trials, each of which has one too.
            const OwnStateFolder own;
            versions = arrange();
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(Run(c.Killed).ExitCode, 0);
            took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            // An undo leads back to a version already in the list; only a command that goes on
            // makes a new one to add.
            if (!c.Undoes) versions.push_back(ReadFile(archive));
        }
        // For the replace, from is 1 and to is 2; for the undo, from is 2 and to is 1. Each case
        // needs at least one change in Before, two if it undoes, so that versions[at - 1] below
        // exists.
        const std::size_t from = c.Before.size(), to = c.Undoes ? from - 1 : from + 1;
        // Up to a quarter longer than the undisturbed run took: after a run of 100 ms the delays
        // go from 0 to 125 ms, so a kill can also come after the command has finished.
        std::uniform_int_distribution<std::int64_t> when(0, took.count() * 5 / 4);
        for (int trial = 0; trial < 12; ++trial) {
            const OwnStateFolder own;
            const std::vector<Bytes> before = arrange();
            // The same commands must give the same bytes each time, or comparing with versions
            // from the first run would mean nothing. versions is never the shorter of the two, as
            // std::equal needs here.
            ASSERT_TRUE(std::equal(before.begin(), before.end(), versions.begin()));
            const auto delay = std::chrono::microseconds(when(random));
            SCOPED_TRACE(std::string(c.Label) + " killed after " + std::to_string(delay.count()) +
                         " us");
            const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            const int pid = SpawnCli(c.Killed, devNull, devNull);
            ::close(devNull);
            ASSERT_GT(pid, 0);
            // SIGKILL cannot be caught, so the command gets no chance to tidy up. If it has
            // already ended, its pid stays taken until it is waited for, so the signal cannot hit
            // another process.
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
            // Waits for the process to be gone before reading, so nothing is still writing the
            // archive.
            WaitCli(pid);
            const Bytes now = ReadFile(archive);
            // Whatever is not the old version is taken for the new one, and the next line then
            // proves it; a half-written archive equals neither and fails there.
            const std::size_t at = now == versions[from] ? from : to;
            ASSERT_EQ(now, versions[at]) << "one of the two versions, whole";
            const CliResult undo = Run({"undo", archive});
            ASSERT_EQ(undo.ExitCode, 0) << undo.Err;
            // A replace killed early leaves version 1, and undo takes back the remove before it,
            // giving 0; killed late it leaves 2, and undo gives 1. A history one step ahead of or
            // behind the archive would give the wrong version or refuse.
            EXPECT_EQ(ReadFile(archive), versions[at - 1]);
            // The history must also still lead forward again, to exactly the version the kill
            // left.
            ASSERT_EQ(Run({"redo", archive}).ExitCode, 0);
            EXPECT_EQ(ReadFile(archive), versions[at]);
        }
    }
}
#endif

}  // namespace
}  // namespace kelvorn_test
