// kelvorn-cli with standard error on a terminal: the progress line is drawn in place and
// wiped, and the summary is what stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "CliRun.h"
#include "TestSupport.h"
#include "jfl/Paths.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#endif

namespace kelvorn_test {
namespace {

#ifndef _WIN32
// Runs kelvorn-cli with standard error on a pseudo-terminal and returns what the terminal
// received; standard output goes to `outPath`.
std::string RunOnTerminal(const std::vector<std::string>& args, const std::string& outPath,
                          int& exitCode) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int pid = SpawnCli(args, out, slave);
    close(out);
    close(slave);
    std::string received;
    if (pid > 0) {
        received = ReadAll(master);
        exitCode = WaitCli(pid);
    }
    close(master);
    return received;
}
#endif

[[maybe_unused]] std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST(CliTerminalTest, ProgressIsDrawnInPlaceAtMostTenTimesASecondThenWiped) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX pseudo-terminal";
#else
    ScratchDir dir;
    const std::string src = dir / "src", archive = dir / "big.jfl";
    std::filesystem::create_directories(src);
    // A quarter of a gigabyte of zeros (sparse on disk) keeps the compressor busy long enough for
    // the line to be drawn a few times, and packs into a small archive.
    WriteFile(JFLFile::JoinPath(src, "a.bmp"), ToBytes("abc"));
    const std::string zeros = JFLFile::JoinPath(src, "zeros.bmp");
    WriteFile(zeros, {});
    std::filesystem::resize_file(zeros, std::uintmax_t{256} << 20);

    int exitCode = -1;
    const auto started = std::chrono::steady_clock::now();
    const std::string pack =
        RunOnTerminal({"pack", src, archive, "--rle"}, dir / "pack.txt", exitCode);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(exitCode, 0) << pack;
    EXPECT_EQ(ReadText(dir / "pack.txt"), "");
    // Redraws of one line, each over the last; then blanks, and the summary on a line of its own.
    const std::regex packed(
        "(\\rPacking: [0-2]/2 members, [0-9.]+ (B|KiB|MiB), [0-9.]+ (B|KiB|MiB|GiB)/s *)*"
        "(\\r +\\r)?"
        "Packed 2 members into \"[^\"]+\" \\([0-9]+ bytes\\) in [0-9.]+ s\\r\\n");
    EXPECT_TRUE(std::regex_match(pack, packed)) << pack;
    const std::size_t redraws = Count(pack, "\rPacking: ");
    EXPECT_GE(redraws, 1u) << "took " << seconds << " s";
    EXPECT_LE(static_cast<double>(redraws), seconds * 10 + 1);

    // Unpacking a small archive: the summary, with nothing left of a line.
    const std::string small = dir / "small.jfl", out = dir / "out";
    std::filesystem::create_directories(out);
    WriteFile(small, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("abc"))}}));
    const std::string unpack = RunOnTerminal({"unpack", small, out}, dir / "unpack.txt", exitCode);
    EXPECT_EQ(exitCode, 0) << unpack;
    const std::regex unpacked(
        "(\\rUnpacking: [^\\r]*)*(\\r +\\r)?"
        "Unpacked 1 member of \"[^\"]+\" \\(229 bytes\\) into \"[^\"]+\" in [0-9.]+ s\\r\\n");
    EXPECT_TRUE(std::regex_match(unpack, unpacked)) << unpack;
#endif
}

}  // namespace
}  // namespace kelvorn_test
