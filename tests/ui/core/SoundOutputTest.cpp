// What the sound outputs share: the feed between a decoded clip and a device (pieces of any size
// add up to the clip, channels mixed to what the device has, the rate converted when the device
// does not take the clip's, the device's position told as the clip's frame), and the state
// between the window's thread and an output's (a Stop shows at once).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SoundOutput.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::TPcmFormat;
using kelvorn_ui::TSoundClip;
using kelvorn_ui::TSoundFeed;

std::shared_ptr<const TSoundClip> Clip(std::uint32_t rate, std::uint16_t channels,
                                       std::vector<std::int16_t> samples) {
    auto clip = std::make_shared<TSoundClip>();
    clip->Rate = rate;
    clip->Channels = channels;
    clip->Samples = std::move(samples);
    return clip;
}

// Everything the feed gives, read in pieces of `piece` frames.
std::vector<std::int16_t> ReadAll(TSoundFeed& feed, std::size_t piece) {
    std::vector<std::int16_t> all, buffer(piece * feed.Format().Channels);
    while (std::size_t n = feed.Read(buffer.data(), piece))
        all.insert(all.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(n * feed.Format().Channels));
    return all;
}

TEST(SoundFeed, TheClipComesOutInTheDevicesChannelsAndRate) {
    const struct {
        const char* label;
        std::shared_ptr<const TSoundClip> clip;
        TPcmFormat device;
        std::vector<std::int16_t> out;
    } cases[] = {
        {"as it is", Clip(8000, 2, {1, -1, 2, -2, 3, -3}), {8000, 2}, {1, -1, 2, -2, 3, -3}},
        {"mono to both sides", Clip(8000, 1, {5, 6}), {8000, 2}, {5, 5, 6, 6}},
        {"stereo to mono", Clip(8000, 2, {10, 20, -7, -8}), {8000, 1}, {15, -7}},
        {"four channels to stereo, even left, odd right",
         Clip(8000, 4, {10, 1, 30, 3}),
         {8000, 2},
         {20, 2}},
        {"six channels to mono", Clip(8000, 6, {6, 6, 6, 6, 6, -30}), {8000, 1}, {0}},
        {"up by four, straight lines between frames",
         Clip(1, 1, {0, 1000, -1000}),
         {4, 1},
         {0, 250, 500, 750, 1000, 500, 0, -500, -1000, -1000, -1000, -1000}},
        {"down by two", Clip(4, 1, {0, 1, 2, 3, 4, 5}), {2, 1}, {0, 2, 4}},
        {"up by three halves, stereo",
         Clip(2, 2, {0, 0, 300, -300}),
         {3, 2},
         {0, 0, 200, -200, 300, -300}},
        {"nothing", Clip(8000, 1, {}), {8000, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (std::size_t piece : {1u, 2u, 1000u}) {
            TSoundFeed feed(c.clip, c.device);
            EXPECT_EQ(feed.DeviceFrames() * c.device.Channels,
                      static_cast<std::int64_t>(c.out.size()));
            EXPECT_EQ(ReadAll(feed, piece), c.out) << piece;
            EXPECT_TRUE(feed.Ended());
        }
    }
}

TEST(SoundFeed, ATonesPitchSurvivesARateConversion) {
    // One second of 440 Hz at 11025 Hz, played at 48000 Hz: 880 zero crossings, and the device's
    // half second is the clip's.
    std::vector<std::int16_t> tone(11025);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(
            std::lround(12000 * std::sin(2 * 3.14159265358979 * 440 * (i + 0.5) / 11025)));
    TSoundFeed feed(Clip(11025, 1, tone), {48000, 1});
    const std::vector<std::int16_t> out = ReadAll(feed, 4800);
    ASSERT_EQ(out.size(), 48000u);
    int crossings = 0;
    for (std::size_t i = 1; i < out.size(); ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 880, 2);
    EXPECT_EQ(feed.ClipFrame(24000), 5512);
    EXPECT_EQ(feed.ClipFrame(48000 * 5), 11025);  // past its end: its last frame
    EXPECT_EQ(feed.ClipFrame(-1), 0);
}

TEST(SoundFeed, ADeviceIsAskedForTheClipsRateAndAtMostStereo) {
    EXPECT_EQ(kelvorn_ui::PreferredFormat(*Clip(22050, 1, {})).Channels, 1);
    EXPECT_EQ(kelvorn_ui::PreferredFormat(*Clip(22050, 2, {})).Channels, 2);
    EXPECT_EQ(kelvorn_ui::PreferredFormat(*Clip(22050, 6, {})).Channels, 2);
    EXPECT_EQ(kelvorn_ui::PreferredFormat(*Clip(22050, 6, {})).Rate, 22050u);
}

TEST(SoundPlayState, WhatTheOutputHearsCountsOnlyForTheLastPlay) {
    kelvorn_ui::TSoundPlayState state;
    EXPECT_EQ(state.Position(), -1);
    const std::uint64_t first = state.Ask(true);
    EXPECT_EQ(state.Position(), 0);  // playing, before the device has told anything
    state.Heard(first, 500);
    EXPECT_EQ(state.Position(), 500);
    const std::uint64_t second = state.Ask(true);
    state.Heard(first, 900);  // the device of the first Play, not yet let go
    EXPECT_EQ(state.Position(), 0);
    EXPECT_FALSE(state.Current(first));
    state.Heard(second, 10);
    const std::uint64_t stop = state.Ask(false);
    EXPECT_EQ(state.Position(), -1);  // at once, whatever the device still does
    state.Heard(second, 20);
    EXPECT_EQ(state.Position(), -1);
    EXPECT_TRUE(state.Current(stop));
    // A Play that ends by itself.
    const std::uint64_t third = state.Ask(true);
    state.Heard(third, -1);
    EXPECT_EQ(state.Position(), -1);
}

}  // namespace
}  // namespace kelvorn_test
