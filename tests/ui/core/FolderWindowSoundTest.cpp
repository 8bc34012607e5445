// The folder window's sound through a fake view and a fake output: the same preview pane as the
// archive window's, its sound taken from the archive of the row selected; Space plays it and
// stops it, and what stops it first in this window (another row, Escape before the filter and a
// find's narrowing, the folder read again, closing); a Space before the preview; no device.
#include <gtest/gtest.h>

#include <functional>

#include "FakeFolderView.h"
#include "FolderWindow.h"
#include "Sounds.h"
#include "TestSupport.h"

namespace kelvorn_test {
namespace {

using namespace kelvorn_ui;

// A mono 16-bit sound of `frames` frames.
Bytes SoundOf(std::size_t frames) {
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(i % 2 ? 700 : -700);
    return Wave(Format{}, Samples16(samples));
}

// Two archives holding a sound of the same name with other lengths, and a text.
class FolderWindowSound : public ::testing::Test {
  public:  // the table of WhatStopsTheSoundFirst acts on it
    void SetUp() override {
        WriteFile(dir / "sounds.jfl",
                  ArchiveOfStreams({{"step.wav", LiteralChunks(SoundOf(800))},
                                    {"readme.txt", LiteralChunks(ToBytes("a needle"))}}));
        WriteFile(dir / "patch.jfl", ArchiveOfStreams({{"step.wav", LiteralChunks(SoundOf(300))}}));
        Open();
    }
    void Open() {
        window = std::make_unique<TFolderWindow>(view);
        window->Open(dir.Str());
        window->WaitIdle();
    }
    // The row shown of the archive's member.
    std::int32_t At(const std::string& archive, const std::string& name) const {
        for (std::int32_t at = 0; at < window->ShownCount(); ++at)
            if (window->Cell(at, static_cast<int>(TFolderColumn::Archive)) == archive &&
                window->Cell(at, static_cast<int>(TFolderColumn::Name)) == name)
                return at;
        return -1;
    }
    void Select(const std::vector<std::int32_t>& rows) {
        window->SelectionChanged(rows, rows.empty() ? -1 : rows.front());
    }
    // Selects one member and waits for its preview.
    void Choose(const std::string& archive, const std::string& name) {
        const std::int32_t at = At(archive, name);
        ASSERT_GE(at, 0) << archive << " " << name;
        Select({at});
        window->WaitIdle();
    }
    void PlayPatch() {
        Choose("patch.jfl", "step.wav");
        window->Run(TMenuCommand::PlayOrStop);  // Space
        ASSERT_TRUE(window->Playing());
    }

    ScratchDir dir;
    FakeFolderView view;
    FakeSoundOutput& output = view.Sound;
    std::unique_ptr<TFolderWindow> window;
};

TEST_F(FolderWindowSound, SpacePlaysTheSoundOfTheRowsArchiveAndStopsIt) {
    Choose("patch.jfl", "step.wav");
    ASSERT_EQ(view.Preview.Kind, TPreview::kSound);
    EXPECT_EQ(view.Playback, (TPlayback{false, "Play", true, -1, 300}));

    window->Run(TMenuCommand::PlayOrStop);
    ASSERT_EQ(output.Played.size(), 1u);
    EXPECT_EQ(output.Played[0]->Frames(), 300);  // the patch's, not the other archive's
    EXPECT_EQ(view.Playback, (TPlayback{true, "Stop", true, 0, 300}));
    output.Heard = 120;
    window->SoundTick();
    EXPECT_EQ(view.Playback.Frame, 120);

    window->PlayOrStop();  // the button
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(output.Stops, 1);
    EXPECT_EQ(view.Playback, (TPlayback{false, "Play", true, -1, 300}));

    // The same name in the other archive: its own sound.
    Choose("sounds.jfl", "step.wav");
    window->PlayOrStop();
    ASSERT_EQ(output.Played.size(), 2u);
    EXPECT_EQ(output.Played[1]->Frames(), 800);
}

TEST_F(FolderWindowSound, WhatStopsTheSoundFirst) {
    const struct {
        const char* What;
        std::function<void(FolderWindowSound&)> Do;
    } cases[] = {
        {"the same name in another archive selected",
         [](FolderWindowSound& t) { t.Select({t.At("sounds.jfl", "step.wav")}); }},
        {"a text selected",
         [](FolderWindowSound& t) { t.Select({t.At("sounds.jfl", "readme.txt")}); }},
        {"two rows selected",
         [](FolderWindowSound& t) {
             t.Select({t.At("patch.jfl", "step.wav"), t.At("sounds.jfl", "step.wav")});
         }},
        {"Escape in the table", [](FolderWindowSound& t) { t.window->Escape(false); }},
        {"Ctrl+W", [](FolderWindowSound& t) { t.window->Run(TMenuCommand::CloseWindow); }},
        {"the frame's close button", [](FolderWindowSound& t) { t.window->Closing(); }},
        {"F9, the folder read again", [](FolderWindowSound& t) { t.window->Check(); }},
        {"the window gone", [](FolderWindowSound& t) { t.window.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Open();
        output.Stops = 0;
        PlayPatch();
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

TEST_F(FolderWindowSound, EscapeStopsTheSoundBeforeItClearsTheFilterOrTheFind) {
    // A filter that keeps the row: the first Escape in the field stops the sound, the next
    // clears the filter.
    PlayPatch();
    window->SetFilter("*.wav");
    EXPECT_TRUE(window->Playing());
    window->Escape(true);
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(window->Rows().Filter(), "*.wav");
    window->Escape(true);
    EXPECT_EQ(window->Rows().Filter(), "");

    // A find that narrows to the row (the wave's bytes): Escape stops the sound, then shows
    // every member again.
    window->Find(TFindRequest{"WAVE", false, ""});
    window->WaitIdle();
    ASSERT_TRUE(window->Narrowed());
    Choose("patch.jfl", "step.wav");
    window->PlayOrStop();
    ASSERT_TRUE(window->Playing());
    window->Escape(false);
    EXPECT_FALSE(window->Playing());
    EXPECT_TRUE(window->Narrowed());
    window->Escape(false);
    EXPECT_FALSE(window->Narrowed());
}

TEST_F(FolderWindowSound, SpaceBeforeThePreviewPlaysOnceItShowsAndNoDeviceIsSaid) {
    Select({At("patch.jfl", "step.wav")});
    window->PlayOrStop();  // its preview is still being read
    window->WaitIdle();
    ASSERT_EQ(output.Played.size(), 1u);
    EXPECT_EQ(output.Played[0], view.Preview.Sound);
    window->PlayOrStop();

    // The output finds out after the sound is shown: the window's tick tells the button.
    output.Why = "No sound device";
    window->Tick();
    EXPECT_EQ(view.Playback, (TPlayback{false, "No sound device", false, -1, 300}));
    window->PlayOrStop();
    EXPECT_EQ(output.Played.size(), 1u);
    EXPECT_FALSE(window->Playing());
}

}  // namespace
}  // namespace kelvorn_test
