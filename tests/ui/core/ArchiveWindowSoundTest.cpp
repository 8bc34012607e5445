// The archive window's sound through a fake view and a fake output: Space (and the button) plays
// the selected member's sound and stops it; what stops it first and what leaves it playing; a
// Space that comes before the preview; the end of a sound; a machine without a sound device;
// and members that are no sound to play.
#include <gtest/gtest.h>

#include <functional>

#include "ArchiveWindow.h"
#include "FakeArchiveView.h"
#include "Sounds.h"
#include "TestSupport.h"

namespace kelvorn_test {
namespace {

using namespace kelvorn_ui;

// A mono 16-bit sound of `frames` frames.
Bytes SoundOf(std::size_t frames) {
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(i % 2 ? 900 : -900);
    return Wave(Format{}, Samples16(samples));
}

class ArchiveWindowSound : public ::testing::Test {
  public:  // the table of WhatStopsTheSoundFirst acts on it
    void SetUp() override {
        path = dir / "sounds.jfl";
        WriteFile(path,
                  ArchiveOfStreams(
                      {{"a.wav", LiteralChunks(SoundOf(1000))},
                       {"b.wav", LiteralChunks(SoundOf(500))},
                       {"readme.txt", LiteralChunks(ToBytes("text"))},
                       {"adpcm.wav", LiteralChunks(Wave(Format{0x11, 1, 8000, 4}, Bytes(64)))}}));
        window->Open(path);
        window->WaitIdle();
    }
    // Selects the rows of these members, as a person does in the table.
    void Select(const std::vector<std::string>& names) {
        std::vector<std::int32_t> rows;
        for (std::int32_t at = 0; at < window->Rows().ShownCount(); ++at)
            for (const std::string& n : names)
                if (window->Rows().Shown(at).Shown == n) rows.push_back(at);
        window->SelectionChanged(rows, rows.empty() ? -1 : rows.front());
    }
    // Selects one member and waits for its preview.
    void Choose(const std::string& name) {
        Select({name});
        window->WaitIdle();
    }
    // a.wav chosen and played with Space.
    void PlayA() {
        Choose("a.wav");
        window->Run(TMenuCommand::PlayOrStop);
        ASSERT_TRUE(window->Playing());
    }

    ScratchDir dir;
    std::string path;
    FakeArchiveView view;
    FakeSoundOutput& output = view.Sound;
    std::unique_ptr<TArchiveWindow> window = std::make_unique<TArchiveWindow>(view, nullptr);
};

TEST_F(ArchiveWindowSound, SpaceAndTheButtonPlayTheSelectedSoundAndStopIt) {
    Choose("a.wav");
    ASSERT_EQ(view.Preview.Kind, TPreview::kSound);
    EXPECT_EQ(view.Playback, (TPlayback{false, "Play", true, -1, 1000}));
    EXPECT_EQ(view.SoundOutputsAsked, 1);

    window->Run(TMenuCommand::PlayOrStop);  // Space
    ASSERT_EQ(output.Played.size(), 1u);
    EXPECT_EQ(output.Played[0], view.Preview.Sound);  // the samples decoded with the preview
    EXPECT_EQ(view.Playback, (TPlayback{true, "Stop", true, 0, 1000}));

    // The line follows what is heard.
    output.Heard = 400;
    window->SoundTick();
    EXPECT_EQ(view.Playback.Frame, 400);

    window->PlayOrStop();  // the button
    EXPECT_EQ(output.Stops, 1);
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(view.Playback, (TPlayback{false, "Play", true, -1, 1000}));
    EXPECT_EQ(output.Played.size(), 1u);
}

TEST_F(ArchiveWindowSound, WhatStopsTheSoundFirst) {
    const struct {
        const char* What;
        std::function<void(ArchiveWindowSound&)> Do;
    } cases[] = {
        {"another sound selected", [](ArchiveWindowSound& t) { t.Select({"b.wav"}); }},
        {"a text selected", [](ArchiveWindowSound& t) { t.Select({"readme.txt"}); }},
        {"nothing selected", [](ArchiveWindowSound& t) { t.Select({}); }},
        {"a second member selected",
         [](ArchiveWindowSound& t) {
             t.Select({"a.wav", "b.wav"});
         }},
        {"Escape", [](ArchiveWindowSound& t) { t.window->Cancel(); }},
        {"Ctrl+W", [](ArchiveWindowSound& t) { t.window->Run(TMenuCommand::CloseWindow); }},
        {"the frame's close button", [](ArchiveWindowSound& t) { t.window->Closing(); }},
        {"an archive opened", [](ArchiveWindowSound& t) { t.window->Open(t.path); }},
        {"the window gone", [](ArchiveWindowSound& t) { t.window.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        window = std::make_unique<TArchiveWindow>(view, nullptr);
        window->Open(path);
        window->WaitIdle();
        output.Stops = 0;
        PlayA();
        c.Do(*this);
        EXPECT_EQ(output.Stops, 1);
        EXPECT_EQ(output.Heard, -1);
        if (window) {
            EXPECT_FALSE(window->Playing());
            window->WaitIdle();
            EXPECT_FALSE(view.Playback.Playing);
        }
    }
}

TEST_F(ArchiveWindowSound, TheTableFiltersSortsAndTicksWhileItPlays) {
    PlayA();
    window->SetFilter("*.wav");  // a.wav stays shown, and selected
    window->SortBy(TColumn::Length);
    Select({"a.wav"});
    window->Tick();
    window->WaitIdle();
    EXPECT_TRUE(window->Playing());
    EXPECT_EQ(output.Stops, 0);
    EXPECT_EQ(output.Played.size(), 1u);
    // A filter that hides it drops it from the selection, and so stops it.
    window->SetFilter("b*");
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(output.Stops, 1);
}

TEST_F(ArchiveWindowSound, SpaceBeforeThePreviewPlaysTheSoundOnceItShows) {
    Select({"a.wav"});
    window->PlayOrStop();  // its preview is still being read
    EXPECT_TRUE(output.Played.empty());
    window->WaitIdle();
    ASSERT_EQ(output.Played.size(), 1u);
    EXPECT_EQ(output.Played[0], view.Preview.Sound);
    EXPECT_TRUE(view.Playback.Playing);

    // A member left before its preview showed is not played when it shows again later.
    window->PlayOrStop();
    Select({"b.wav"});
    window->PlayOrStop();
    Select({"readme.txt"});
    window->WaitIdle();
    Choose("b.wav");
    EXPECT_EQ(output.Played.size(), 1u);
    EXPECT_FALSE(window->Playing());
}

TEST_F(ArchiveWindowSound, ASoundPlayedToItsEndGivesThePlayButtonBack) {
    PlayA();
    output.Heard = -1;  // the output heard its end
    window->SoundTick();
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(view.Playback, (TPlayback{false, "Play", true, -1, 1000}));
    window->PlayOrStop();  // from its start again
    EXPECT_EQ(output.Played.size(), 2u);
    EXPECT_EQ(output.Stops, 0);
}

TEST_F(ArchiveWindowSound, WithoutASoundDeviceTheButtonSaysSoAndNothingPlays) {
    // The output finds out after the sound is shown: the window's tick tells the button.
    Choose("a.wav");
    EXPECT_EQ(view.Playback.Button, "Play");
    output.Why = "No sound device";
    window->Tick();
    EXPECT_EQ(view.Playback, (TPlayback{false, "No sound device", false, -1, 1000}));
    window->PlayOrStop();
    EXPECT_TRUE(output.Played.empty());
    EXPECT_FALSE(window->Playing());

    // A device that fails while it plays: the sound ends, and the button says why.
    output.Why.clear();
    window->PlayOrStop();
    ASSERT_TRUE(window->Playing());
    output.Why = "The sound device failed";
    output.Heard = -1;
    window->SoundTick();
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(view.Playback, (TPlayback{false, "The sound device failed", false, -1, 1000}));
    EXPECT_TRUE(view.ErrorBoxes.empty());
}

TEST_F(ArchiveWindowSound, MembersThatAreNoSoundToPlayPlayNothing) {
    for (const char* name : {"readme.txt", "adpcm.wav"}) {
        SCOPED_TRACE(name);
        Choose(name);
        window->Run(TMenuCommand::PlayOrStop);
        window->WaitIdle();
        EXPECT_FALSE(window->Playing());
    }
    EXPECT_EQ(view.Preview.Kind, TPreview::kHex);
    EXPECT_NE(view.Preview.Note.find("Not played"), std::string::npos) << view.Preview.Note;
    // A window that showed no sound never made an output (nor looked for a device).
    EXPECT_EQ(view.SoundOutputsAsked, 0);
    EXPECT_TRUE(output.Played.empty());
}

}  // namespace
}  // namespace kelvorn_test
