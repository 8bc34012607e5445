// The sound of the member the preview pane shows, for either window that previews members (the
// archive window and the folder window): kept when its preview is shown, played through the
// view's output, and stopped by Space again, the Play/Stop button, Escape, another selection, a
// table read again or the window closing. The output plays on a thread of its own, so nothing
// here waits: the samples were decoded with the preview, on the worker. Members are numbered
// as the window numbers them (the archive window's entries, the folder window's rows).
#pragma once

#include <cstdint>
#include <memory>

#include "MembersView.h"

namespace kelvorn_ui {

class TPreviewSound {
  public:
    explicit TPreviewSound(TMembersView& view) : view_(view) {}

    // What every preview shown goes through: the pane shows it (`member` is whose it is, -1
    // for none) and its sound is kept; a Space that came before it plays it now.
    void Show(const TPreview& preview, std::int64_t member);
    // The member now selected alone (-1: none, or several): the sound of another stops first.
    void Chose(std::int64_t member);
    // Space and the Play/Stop button: stops the sound playing, else plays the sound of `member`
    // (selected alone; -1 for none) at once when its preview is shown, else once it is when
    // `coming` (its preview is asked for and on its way).
    void PlayOrStop(std::int64_t member, bool coming);
    void Stop();
    bool Playing() const { return playing_ >= 0; }
    // The view's sound timer, while TPlayback::Playing: the play line follows what is heard,
    // and the sound's end is told.
    void Tick();
    // The Play button and the play line as they stand now, told when they changed (or always):
    // also on the window's slower ticks, since the output may have learnt there is no device.
    void ShowPlayback(bool always = false);

  private:
    TMembersView& view_;
    TSoundOutput* output_ = nullptr;  // the view's, asked for when a sound is first previewed
    std::shared_ptr<const TSoundClip> shown_;  // of the preview shown now
    std::int64_t shownMember_ = -1;            // whose preview is shown now
    std::int64_t playing_ = -1;                // whose sound plays
    std::int64_t wanted_ = -1;  // whose sound plays once its preview is shown (Space came first)
    TPlayback playback_;        // as the view shows it
};

}  // namespace kelvorn_ui
