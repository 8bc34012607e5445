// Nothing lost, whatever fails: a pack that fails or is interrupted leaves the archive from
// before as it was, an interrupted unpack leaves no cut-off member, names from an archive reach
// a terminal only as visible escapes, and text files go to pipes as they go to files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "CliRun.h"
#include "TestSupport.h"
#include "jfl/FileServices.h"
#include "jfl/Paths.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvorn_test {
namespace {

using JFLFile::JoinPath;
namespace fs = std::filesystem;

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

class CliSafety : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, work.Str()); }
    std::string Path(std::string_view name) const { return dir / std::string(name); }

    // Two members to pack in "src", and an archive from before at "old.jfl".
    void SetUp() override {
        fs::create_directories(src);
        WriteFile(JoinPath(src, "a.txt"), ToBytes("abc"));
        WriteFile(JoinPath(src, "b.bin"), Distinct(5000));
        WriteFile(archive, previous);
#ifndef _WIN32
        ::chmod(archive.c_str(), 0640);  // bits a replacement must keep
#endif
    }
    // The archive from before is byte for byte, and bit for bit, what it was, and nothing new
    // stands beside it.
    void ExpectArchiveAsBefore(const std::set<std::string>& namesBefore) {
        EXPECT_EQ(ReadFile(archive), previous);
        EXPECT_EQ(fs::status(archive).permissions(), modeBefore);
        EXPECT_EQ(NamesIn(dir.Str()), namesBefore) << "nothing is left beside the archive";
    }

    ScratchDir dir, work;
    const std::string src = dir / "src";
    const std::string archive = dir / "old.jfl";
    const Bytes previous = ArchiveOfStreams({{"old.txt", LiteralChunks(ToBytes("old"))}});
    fs::perms modeBefore = fs::perms::unknown;
};

TEST_F(CliSafety, FailedPacksLeaveTheArchiveFromBefore) {
    modeBefore = fs::status(archive).permissions();
    const std::string held = JoinPath(src, "b.bin");
    struct Case {
        const char* what;
        std::function<std::vector<std::string>()> args;  // sets the scene, then the arguments
        std::string err;
    };
    std::unique_ptr<JFLFile::TFileStream> holder;  // another program's hold on a file
    const std::vector<Case> cases = {
        {"a member held by another program",
         [&] {
             holder = std::make_unique<JFLFile::TFileStream>(held, JFLFile::TFileMode::OpenRead);
             return std::vector<std::string>{"pack", src, archive};
         },
         "kelvorn-cli: Unable to open file " + Quoted(held) + " (in use by another program)"},
        {"the archive held by another program",
         [&] {
             holder = std::make_unique<JFLFile::TFileStream>(archive, JFLFile::TFileMode::OpenRead);
             return std::vector<std::string>{"pack", src, archive};
         },
         "kelvorn-cli: Unable to create file " + Quoted(archive) + " (in use by another program)"},
        {"the archive inside the folder it packs",
         [&] {
             return std::vector<std::string>{"pack", dir.Str(), archive};
         },
         "kelvorn-cli: Unable to open file " + Quoted(archive)},
        {"a folder that does not exist",
         [&] {
             return std::vector<std::string>{"pack", Path("typo"), archive};
         },
         "kelvorn-cli: " + Quoted(Path("typo")) + " does not exist"},
        {"a file, not a folder",
         [&] {
             return std::vector<std::string>{"pack", held, archive};
         },
         "kelvorn-cli: " + Quoted(held) + " is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> namesBefore = NamesIn(dir.Str());
        const std::vector<std::string> args = c.args();
        const CliResult r = Run(args);
        holder.reset();
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(Lines(r.Err).back(), c.err);
        ExpectArchiveAsBefore(namesBefore);
    }
    // And with the causes gone, the same pack replaces it.
    EXPECT_EQ(Run({"pack", src, archive}).ExitCode, 0);
    EXPECT_NE(ReadFile(archive), previous);
    EXPECT_EQ(fs::status(archive).permissions(), modeBefore);
    EXPECT_EQ(Run({"verify", archive, src}).ExitCode, 0);
}

#ifndef _WIN32

// Waits until `ready` says so, up to ten seconds.
bool WaitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 10000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(CliSafety, AnInterruptedPackLeavesTheArchiveFromBefore) {
    modeBefore = fs::status(archive).permissions();
    // Runs of every length keep the compressor reporting a "Block length=" line per block;
    // with nobody reading them the pack stops part way, on a full pipe, until told.
    Bytes runs;
    for (std::size_t i = 0; runs.size() < (8u << 20); ++i)
        runs.insert(runs.end(), 3 + i % 200, static_cast<std::uint8_t>(i));
    WriteFile(JoinPath(src, "runs.bmp"), runs);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::set<std::string> namesBefore = NamesIn(dir.Str());
        int messages[2];
        ASSERT_EQ(pipe(messages), 0);
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int pid =
            SpawnCli({"pack", src, archive, "--rle", "--verbose"}, devNull, messages[1]);
        close(devNull);
        close(messages[1]);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(WaitFor([&] {
            int queued = 0;
            return ioctl(messages[0], FIONREAD, &queued) == 0 && queued >= 60000;
        })) << "the pack never got going";
        kill(pid, signal);
        const std::string told = ReadAll(messages[0]);
        close(messages[0]);
        EXPECT_EQ(WaitCli(pid), 128 + signal);
        EXPECT_EQ(Lines(told).back(), "kelvorn-cli: Interrupted");
        ExpectArchiveAsBefore(namesBefore);
    }
}

TEST_F(CliSafety, AnInterruptedUnpackOrExtractLeavesNoCutOffMember) {
    // A member of 128 MiB stored as run chunks: a small archive that takes a while to write out.
    constexpr std::size_t kChunks = (128u << 20) / 130;
    Bytes stream;
    for (std::size_t i = 0; i < kChunks; ++i) stream.insert(stream.end(), {0xFF, 0x5A});
    const std::string big = Path("big.jfl");
    WriteFile(big, ArchiveOfStreams({{"first.txt", LiteralChunks(ToBytes("whole"))},
                                     {"huge.bin", stream},
                                     {"last.txt", LiteralChunks(ToBytes("never"))}}));
    const std::string out = Path("out");
    const struct {
        std::vector<std::string> args;
        std::string member;  // where the cut-off member would be
        int signal;
    } cases[] = {
        {{"unpack", big, out}, JoinPath(JoinPath(out, "big"), "huge.bin"), SIGINT},
        {{"unpack", big, out}, JoinPath(JoinPath(out, "big"), "huge.bin"), SIGHUP},
        {{"extract", big, "huge.bin", out}, JoinPath(out, "huge.bin"), SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + strsignal(c.signal));
        fs::remove_all(out);
        fs::create_directories(out);
        const int errFile =
            open(Path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int pid = SpawnCli(c.args, errFile, errFile);
        close(errFile);
        ASSERT_GT(pid, 0);
        // Caught part way through the member: stopped, shown the signal, let go.
        const bool caught = WaitFor([&] {
            std::error_code ec;
            return fs::file_size(c.member, ec) > 0 && !ec;
        });
        kill(pid, SIGSTOP);
        EXPECT_TRUE(caught) << "the member never started";
        EXPECT_LT(fs::file_size(c.member), kChunks * 130) << "the member was not cut off";
        kill(pid, c.signal);
        kill(pid, SIGCONT);
        EXPECT_EQ(WaitCli(pid), 128 + c.signal);
        EXPECT_EQ(Lines(ReadText(Path("err.txt"))).back(), "kelvorn-cli: Interrupted");
        EXPECT_FALSE(fs::exists(c.member)) << "no cut-off file under the member's name";
        if (c.args[0] == "unpack") {
            EXPECT_EQ(ReadText(JoinPath(JoinPath(out, "big"), "first.txt")), "whole");
            EXPECT_FALSE(fs::exists(JoinPath(JoinPath(out, "big"), "last.txt")));
        }
    }
}

// Runs kelvorn-cli with both its outputs on a pseudo-terminal; returns what it received.
std::string OnTerminal(const std::vector<std::string>& args, int& exitCode) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    const int pid = SpawnCli(args, slave, slave);
    close(slave);
    std::string received = ReadAll(master);
    exitCode = WaitCli(pid);
    close(master);
    return received;
}

TEST_F(CliSafety, NamesFromAnArchiveReachATerminalOnlyAsEscapes) {
    const std::string hostile = "/\x1b]0;OWNED\x07\x1b[2J";  // sets a title, clears the screen
    const std::string quiet = "a\x1b[2Jb.txt";               // a name the file system takes
    const std::string shownHostile = "/\\x1b]0;OWNED\\x07\\x1b[2J";
    const std::string shownQuiet = "a\\x1b[2Jb.txt";
    const std::string a = Path("hostile.jfl");
    WriteFile(a, ArchiveOfStreams({{hostile, LiteralChunks(ToBytes("x"))},
                                   {quiet, LiteralChunks(ToBytes("y"))},
                                   {"bad\xff\x9b.bin", LiteralChunks(ToBytes("z"))}}));
    const std::string out = Path("out");
    fs::create_directories(out);
    const struct {
        std::vector<std::string> args;
        std::string shows;  // what the output must show of the names
    } cases[] = {
        {{"list", a}, shownQuiet},
        {{"unpack", a, out}, shownHostile},
        {{"unpack", a, out, "--verbose"}, shownQuiet},
        {{"check", a, "--deep"}, shownHostile},
        {{"extract", a, quiet, out}, shownQuiet},
        {{"extract", a, hostile, out}, shownHostile},
        {{"verify", a, JoinPath(out, "hostile")}, shownHostile},
        {{"list", a}, "bad\\xff\\x9b.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 3 ? " " + c.args[3] : ""));
        int exitCode = -1;
        const std::string seen = OnTerminal(c.args, exitCode);
        EXPECT_EQ(seen.find('\x1b'), std::string::npos) << seen;
        EXPECT_EQ(seen.find('\x07'), std::string::npos) << seen;
        EXPECT_EQ(seen.find('\x9b'), std::string::npos) << seen;
        EXPECT_NE(seen.find(c.shows), std::string::npos) << seen;
    }
    // The log is the log: to a file, byte for byte.
    fs::create_directories(Path("out2"));
    const CliResult r = Run({"unpack", a, Path("out2"), "--verbose"});
    EXPECT_NE(r.Out.find(quiet), std::string::npos);
}

TEST_F(CliSafety, TextFilesGoToPipesAsToFiles) {
    const std::string a = Path("a.jfl");
    WriteFile(a, ArchiveOfStreams({{"one.txt", LiteralChunks(ToBytes("1"))},
                                   {"two.bmp", LiteralChunks(Distinct(300))}}));
    ASSERT_EQ(Run({"describe", a, Path("regular.txt")}).ExitCode, 0);
    const std::string expected = ReadText(Path("regular.txt"));

    // A FIFO with a reader, from describe and from unpack --describe.
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"describe", a, fifo},
          std::vector<std::string>{"unpack", a, dir.Str(), "--describe", fifo}}) {
        SCOPED_TRACE(args[0]);
        // The reader is there before the command starts (a command finds a FIFO without one
        // refused), and the text is small enough to wait in the pipe until it is read.
        const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const CliResult r = Run(args);
        const std::string received = ReadAll(fd);
        close(fd);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(received, expected);
    }

    // Standard output as a pipe.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int pid = SpawnCli({"describe", a, "/dev/stdout"}, pipeEnds[1], devNull);
    close(pipeEnds[1]);
    close(devNull);
    EXPECT_EQ(ReadAll(pipeEnds[0]), expected);
    close(pipeEnds[0]);
    EXPECT_EQ(WaitCli(pid), 0);

    // A FIFO that nobody reads fails at once instead of waiting forever.
    const CliResult lonely = Run({"describe", a, fifo});
    EXPECT_EQ(lonely.ExitCode, 1);
}

// kelvorn-cli started as an unprivileged user (of the group `group`), or an empty runner when
// this process cannot start it so.
std::vector<std::string> AsUser(const std::string& group, const std::string& workDir) {
    if (::geteuid() != 0) return {};
    // That user keeps its history in a state folder of its own, as every user does.
    const std::string state = JoinPath(workDir, "state-of-65534");
    fs::create_directories(state);
    ::chown(state.c_str(), 65534, static_cast<gid_t>(std::stoul(group)));
    const std::vector<std::string> runner = {
        "env",           "XDG_STATE_HOME=" + state, "setpriv",
        "--reuid=65534", "--regid=" + group,        "--clear-groups"};
    return RunCliThrough(runner, {"--version"}, workDir).ExitCode == 0 ? runner
                                                                       : std::vector<std::string>{};
}

// The streams' errors are the engine's texts, which do not say why: kelvorn-cli adds the
// system's own words. A full and a read-only file system of this test's own (in a mount
// namespace of this process, which the programs it starts share), and a folder that an
// unprivileged user may not write.
TEST_F(CliSafety, FailuresSayWhyTheSystemRefused) {
    const bool mounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string full = Path("full"), readOnly = Path("ro"), locked = Path("locked");
    for (const std::string& folder : {full, readOnly, locked}) fs::create_directories(folder);
    WriteFile(JoinPath(src, "big.bin"), Distinct(300 * 1024));
    const std::vector<std::string> nobody = AsUser("65534", work.Str());
    struct {
        const char* What;
        bool Ready;
        std::vector<std::string> Runner;
        std::string Archive;
        std::string Err;
    } const cases[] = {
        {"a full disk",
         mounts && ::mount("kelvorn-test", full.c_str(), "tmpfs", 0, "size=64k") == 0,
         {},
         JoinPath(full, "a.jfl"),
         "kelvorn-cli: Stream write error (" + Quoted(JoinPath(full, "a.jfl")) +
             ", No space left on device)"},
        {"a read-only file system",
         mounts && ::mount("kelvorn-test", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0,
         {},
         JoinPath(readOnly, "a.jfl"),
         "kelvorn-cli: Unable to create file " + Quoted(JoinPath(readOnly, "a.jfl")) +
             " (Read-only file system)"},
        {"a folder this user may not write", !nobody.empty(), nobody, JoinPath(locked, "a.jfl"),
         "kelvorn-cli: Unable to create file " + Quoted(JoinPath(locked, "a.jfl")) +
             " (Permission denied)"},
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (!c.Ready) continue;
        ++ran;
        const CliResult r = RunCliThrough(c.Runner, {"pack", src, c.Archive}, work.Str());
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(Lines(r.Err).back(), c.Err);
        EXPECT_TRUE(fs::is_empty(JFLFile::ExtractFileDir(c.Archive))) << "nothing is left";
    }
    for (const std::string& folder : {full, readOnly}) ::umount2(folder.c_str(), MNT_DETACH);
    if (ran == 0) GTEST_SKIP() << "no file system or user to fail with here";
}

// An archive is replaced by a new file, which keeps the old one's owner and group as far as the
// system lets the user give them; a member of the archive's group keeps the group, and is told
// that the owner could not be kept.
TEST_F(CliSafety, AnEditThatCannotKeepTheOwnerSaysSo) {
    const std::vector<std::string> member = AsUser("4343", work.Str());
    if (member.empty()) GTEST_SKIP() << "cannot start kelvorn-cli as another user here";
    fs::permissions(dir.Path(), fs::perms::all);  // where that user may make files
    ASSERT_EQ(::chown(archive.c_str(), 4242, 4343), 0);
    ::chmod(archive.c_str(), 0660);
    const CliResult r =
        RunCliThrough(member, {"rename", archive, "old.txt", "new.txt"}, work.Str());
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Lines(r.Err).front(),
              "kelvorn-cli: warning: " + Quoted(archive) +
                  " could not keep its owner: the system does not allow this user to give it");
    struct stat st;
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);

    // Root gives both back, and has nothing to say but the summary.
    ASSERT_EQ(::chown(archive.c_str(), 4242, 4343), 0);
    const CliResult byRoot = Run({"rename", archive, "new.txt", "old.txt"});
    EXPECT_EQ(byRoot.ExitCode, 0);
    EXPECT_EQ(Lines(byRoot.Err).size(), 1u) << byRoot.Err;
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
}

#endif  // _WIN32

}  // namespace
}  // namespace kelvorn_test
