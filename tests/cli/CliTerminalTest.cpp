// kelvorn-cli with standard error on a terminal: the progress line is drawn in place and
// wiped, and the summary is what stays.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "CliRun.h"
#include "Paths.h"
#include "TestSupport.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace kelvorn_test {
namespace {

#ifndef _WIN32
// Runs kelvorn-cli with standard error on a pseudo-terminal and returns what the terminal
// received; standard output goes to `outPath`.
std::string RunOnTerminal(std::vector<std::string> args, const std::string& outPath,
                          int& exitCode) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addclose(&actions, slave);
    const std::string path = CliPath();
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    std::string received;
    if (spawned == 0) {
        char buf[4096];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
            received.append(buf, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(master);
    return received;
}
#endif

TEST(CliTerminalTest, ProgressIsWipedAndTheSummaryStays) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX pseudo-terminal";
#else
    ScratchDir dir;
    const std::string src = dir / "src", archive = dir / "big.jfl";
    std::filesystem::create_directories(src);
    // Enough data that packing takes a while, so the line is likely to be drawn.
    for (int i = 0; i < 8; ++i)
        WriteFile(JFLFile::JoinPath(src, "m" + std::to_string(i) + ".bin"),
                  Distinct(4 << 20, i + 1));

    int exitCode = -1;
    const std::string terminal = RunOnTerminal({"pack", src, archive}, dir / "out.txt", exitCode);
    EXPECT_EQ(exitCode, 0) << terminal;
    EXPECT_EQ(ReadText(dir / "out.txt"), "");
    // Redraws of one line, each wiped by the next; then blanks, and the summary.
    const std::regex expected(
        "(\\rPacking: [0-8]/8 members, [0-9.]+ (B|KiB|MiB), [0-9.]+ (B|KiB|MiB|GiB)/s *)*"
        "(\\r +\\r)?"
        "Packed 8 members into \"[^\"]+\" \\([0-9]+ bytes\\) in [0-9.]+ s, [0-9.]+ "
        "[A-Za-z]+/s\\r\\n");
    EXPECT_TRUE(std::regex_match(terminal, expected)) << terminal;
#endif
}

}  // namespace
}  // namespace kelvorn_test
