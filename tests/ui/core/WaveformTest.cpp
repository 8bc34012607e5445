// The waveform picture: a known signal drawn at known heights, each channel in its own lane,
// the whole sound fitted to the width whether it is shorter or far longer than the picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "Waveform.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::kWaveInk;

// A clip whose channel 0 is a square wave of `period` frames (+16384 for its first half,
// -16384 for its second) and whose other channels are silent.
kelvorn_ui::TSoundClip Square(std::int64_t frames, std::int64_t period, std::uint16_t channels) {
    kelvorn_ui::TSoundClip clip;
    clip.Rate = 8000;
    clip.Channels = channels;
    clip.Samples.assign(static_cast<std::size_t>(frames) * channels, 0);
    for (std::int64_t f = 0; f < frames; ++f)
        clip.Samples[static_cast<std::size_t>(f) * channels] =
            f % period < period / 2 ? 16384 : -16384;
    return clip;
}

// The first and last row of column x inked between rows from and to (-1, -1: none).
std::pair<int, int> Inked(const kelvorn_ui::TWavePicture& p, int x, int from, int to) {
    int first = -1, last = -1;
    for (int y = from; y < to; ++y)
        if (p.At(x, y) == kWaveInk) {
            if (first < 0) first = y;
            last = y;
        }
    return {first, last};
}

TEST(Waveform, ASquareWaveShowsItsTwoLevelsAtTheirHeights) {
    // A lane of 41 rows: +16384 lies a quarter of the way down (row 10), -16384 three quarters
    // (row 30), silence on the middle row (20).
    constexpr int kHigh = 10, kLow = 30, kMiddle = 20;
    const struct {
        const char* label;
        kelvorn_ui::TSoundClip clip;
        // The rows inked in columns left and right of the middle: one level each for a wave of
        // one period across the picture, both and all between for a fast one.
        std::pair<int, int> left, right;
    } cases[] = {
        {"one period, fewer frames than columns", Square(50, 50, 1), {kHigh, kHigh}, {kLow, kLow}},
        {"one period, 20 frames a column", Square(2000, 2000, 1), {kHigh, kHigh}, {kLow, kLow}},
        {"one period, longer than the summary's blocks",
         Square(163840, 163840, 1),
         {kHigh, kHigh},
         {kLow, kLow}},
        {"a fast wave fills the span", Square(2000, 4, 1), {kHigh, kLow}, {kHigh, kLow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const kelvorn_ui::TWavePicture p =
            kelvorn_ui::DrawWave(kelvorn_ui::SummarizeWave(c.clip), 100, 41);
        ASSERT_EQ(p.Pixels.size(), 100u * 41u);
        for (int x = 0; x < 100; ++x) {
            SCOPED_TRACE(x);
            EXPECT_EQ(Inked(p, x, 0, 41), x < 50 ? c.left : c.right);
            const auto inked = Inked(p, x, 0, 41);
            if (inked.first > kMiddle || inked.second < kMiddle) {
                EXPECT_EQ(p.At(x, kMiddle), kelvorn_ui::kWaveAxis);
            }
            EXPECT_EQ(p.At(x, 0), kelvorn_ui::kWaveBackground);
        }
    }
}

TEST(Waveform, EachChannelHasItsOwnLane) {
    // 83 rows for two lanes: the first rows 0-40, a divider on row 41, the second rows 42-82.
    const kelvorn_ui::TWavePicture p =
        kelvorn_ui::DrawWave(kelvorn_ui::SummarizeWave(Square(400, 400, 2)), 40, 83);
    for (int x = 0; x < 40; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Inked(p, x, 0, 41), x < 20 ? std::make_pair(10, 10) : std::make_pair(30, 30));
        EXPECT_EQ(p.At(x, 41), kelvorn_ui::kWaveDivider);
        EXPECT_EQ(Inked(p, x, 42, 83), std::make_pair(62, 62));  // silence: the lane's middle
    }
    // Six lanes in a picture too low for them all: the lanes that fit are drawn.
    const kelvorn_ui::TWavePicture low =
        kelvorn_ui::DrawWave(kelvorn_ui::SummarizeWave(Square(10, 10, 6)), 5, 4);
    EXPECT_EQ(low.Pixels.size(), 20u);
    EXPECT_TRUE(
        kelvorn_ui::DrawWave(kelvorn_ui::SummarizeWave(Square(10, 10, 1)), 0, 10).Pixels.empty());
}

TEST(Waveform, ThePlayLineCrossesThePictureWithTheSound) {
    const struct {
        std::int64_t frame, frames;
        int width, column;
    } cases[] = {
        {0, 1000, 200, 0},
        {500, 1000, 200, 100},
        {999, 1000, 200, 199},
        {1000, 1000, 200, 199},
        {-5, 1000, 200, 0},
        {3, 0, 200, 0},
        {5000000000, 10000000000, 640, 320},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelvorn_ui::PlayLineColumn(c.frame, c.frames, c.width), c.column) << c.frame;
}

}  // namespace
}  // namespace kelvorn_test
