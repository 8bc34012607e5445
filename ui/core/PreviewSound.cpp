#include "PreviewSound.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kelvorn_ui {

void TPreviewSound::Show(const TPreview& preview, std::int64_t member) {
    view_.ShowPreview(preview);
    shownMember_ = member;
    shown_ = preview.Kind == TPreview::kSound ? preview.Sound : nullptr;
    if (!shown_) return;
    if (!output_) output_ = &view_.SoundOutput();
    if (wanted_ == member) {
        wanted_ = -1;
        PlayOrStop(member, false);
    }
    // A sound previewed again (its names read anew) as it plays keeps playing.
    ShowPlayback(true);
}

void TPreviewSound::Chose(std::int64_t member) {
    if (Playing() && playing_ != member) Stop();
    if (wanted_ != member) wanted_ = -1;
}

void TPreviewSound::PlayOrStop(std::int64_t member, bool coming) {
    if (Playing()) return Stop();
    if (member < 0) return;
    if (shownMember_ != member) {
        // Its preview is on its way (read and decoded on the worker): it plays once shown.
        if (coming) wanted_ = member;
        return;
    }
    if (!shown_ || !output_) return;
    if (!output_->Unavailable().empty()) return ShowPlayback();  // the button says why
    output_->Play(shown_);
    playing_ = member;
    ShowPlayback();
}

void TPreviewSound::Stop() {
    wanted_ = -1;
    if (!Playing()) return;
    output_->Stop();
    playing_ = -1;
    ShowPlayback();
}

void TPreviewSound::Tick() {
    if (!Playing()) return;
    // -1: played to its end, or the device failed (Unavailable says why).
    if (output_->Position() < 0) playing_ = -1;
    ShowPlayback();
}

void TPreviewSound::ShowPlayback(bool always) {
    if (!output_) return;  // no sound was ever shown
    TPlayback p;
    p.Frames = shown_ ? shown_->Frames() : 0;
    if (Playing()) {
        p.Playing = true;
        p.Button = "Stop";
        p.Frame = std::max<std::int64_t>(0, output_->Position());
    } else if (std::string why = output_->Unavailable(); !why.empty()) {
        p.Button = std::move(why);
        p.CanPress = false;
    }
    if (!always && p == playback_) return;
    playback_ = p;
    view_.ShowPlayback(p);
}

}  // namespace kelvorn_ui
