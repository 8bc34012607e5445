// The terminal progress line: throttled redraws, a cheap clock, and a clean erase.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TerminalSinks.h"

namespace kelvorn_test {
namespace {

using kelvorn_cli::TOverallBar;
using kelvorn_cli::TProgressLine;
using kelvorn_cli::TProgressState;

constexpr std::int64_t kMs = 1'000'000;

// A progress line writing into a temporary file, on a clock the test moves.
class ProgressLineTest : public ::testing::Test {
  protected:
    ProgressLineTest() : file(std::tmpfile()) {}
    ~ProgressLineTest() override { std::fclose(file); }

    TProgressLine MakeLine() {
        return TProgressLine(
            file, "Packing", [this] { return state; },
            [this] {
                ++clockReads;
                return now;
            });
    }
    std::string Written() {
        std::fflush(file);
        std::string s;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;) s.push_back(static_cast<char>(c));
        return s;
    }

    std::FILE* file;
    std::int64_t now = 0;
    int clockReads = 0;
    TProgressState state{3, 10, 3 * 1024 * 1024};
};

TEST_F(ProgressLineTest, AJobShorterThanATenthOfASecondLeavesNoTrace) {
    {
        TProgressLine line = MakeLine();
        for (; now < 99 * kMs; now += kMs) line.PollNow();
        EXPECT_EQ(line.Redraws(), 0);
    }
    EXPECT_EQ(Written(), "");
}

TEST_F(ProgressLineTest, RedrawsAtMostTenTimesASecondHoweverOftenPolled) {
    TProgressLine line = MakeLine();
    for (; now <= 2000 * kMs; now += kMs / 4) line.PollNow();
    EXPECT_EQ(line.Redraws(), 20);
    // The last line drawn, the rate now over two seconds.
    std::string last = Written();
    last = last.substr(last.rfind('\r') + 1);
    EXPECT_EQ(last.substr(0, last.find_last_not_of(' ') + 1),
              "Packing: 3/10 members, 3.0 MiB, 1.5 MiB/s");
}

TEST_F(ProgressLineTest, FastPollsReadTheClockRarelyAndSlowOnesStillRedraw) {
    TProgressLine line = MakeLine();
    // Two and a half million polls 100 ns apart: a quarter of a second of work.
    for (int i = 0; i < 2'500'000; ++i, now += 100) line.Poll();
    EXPECT_LT(clockReads, 2'500'000 / 50);
    EXPECT_EQ(line.Redraws(), 2);
    // Then a slow stretch, a poll every 10 ms: the line keeps moving.
    const int before = line.Redraws();
    for (int i = 0; i < 2000 && line.Redraws() < before + 10; ++i, now += 10 * kMs) line.Poll();
    EXPECT_EQ(line.Redraws(), before + 10);
    // One stale stretch while the stride shrinks back, then a redraw every tenth of a second.
    EXPECT_LE(now, 1300 * kMs + 10 * kMs * TProgressLine::kMaxStride);
}

TEST_F(ProgressLineTest, EraseBlanksTheLongestLineDrawn) {
    {
        TProgressLine line = MakeLine();
        now = 100 * kMs;
        state = {123456, 999999, 5};
        line.PollNow();
        state = {1, 999999, 5};
        now = 200 * kMs;
        line.PollNow();
    }
    const std::string first = "Packing: 123456/999999 members, 5 B, 50 B/s";
    const std::string second = "Packing: 1/999999 members, 5 B, 25 B/s";
    EXPECT_EQ(Written(), "\r" + first + "\r" + second +
                             std::string(first.size() - second.size(), ' ') + "\r" +
                             std::string(first.size(), ' ') + "\r");
}

TEST_F(ProgressLineTest, OverallBarCountsMembersDoneAndKeepsThePositionTheEngineSets) {
    TProgressLine line = MakeLine();
    TOverallBar bar(line);
    bar.SetMin(0);
    bar.SetMax(3);
    for (int i = 1; i <= 3; ++i) bar.SetPosition(bar.Position() + 1);
    bar.SetPosition(0);  // unpacking ends by putting the bar back
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Done(), 3);
}

}  // namespace
}  // namespace kelvorn_test
