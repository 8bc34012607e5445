// The archive window's sound: the selected member's sound, once previewed, played through the
// view's output and stopped by Space again, the Play/Stop button, Escape, another selection, a
// table read again or the window closing. The output plays on a thread of its own, so nothing
// here waits: the samples were decoded with the preview, on the worker.
#include <algorithm>

#include "ArchiveWindow.h"

namespace kelvorn_ui {

void TArchiveWindow::ShowPreview(const TPreview& preview) {
    view_.ShowPreview(preview);
    shownEntry_ = preview.Entry;
    shownSound_ = preview.Kind == TPreview::kSound ? preview.Sound : nullptr;
    if (!shownSound_) return;
    if (!output_) output_ = &view_.SoundOutput();
    if (playWanted_ == preview.Entry) {
        playWanted_ = -1;
        PlayOrStop();
    }
    // A sound previewed again (its names read anew) as it plays keeps playing.
    ShowPlayback(true);
}

void TArchiveWindow::PlayOrStop() {
    if (Playing()) return StopSound();
    if (selected_.size() != 1) return;
    const std::int32_t entry = selected_.front();
    if (shownEntry_ != entry) {
        // Its preview is on its way (read and decoded on the worker): it plays once shown.
        if (previewed_ == entry) playWanted_ = entry;
        return;
    }
    if (!shownSound_ || !output_ || !output_->Unavailable().empty()) return;
    output_->Play(shownSound_);
    playing_ = entry;
    ShowPlayback();
}

void TArchiveWindow::StopSound() {
    playWanted_ = -1;
    if (!Playing()) return;
    output_->Stop();
    playing_ = -1;
    ShowPlayback();
}

void TArchiveWindow::SoundTick() {
    if (!Playing()) return;
    // -1: played to its end, or the device failed (Unavailable says why).
    if (output_->Position() < 0) playing_ = -1;
    ShowPlayback();
}

void TArchiveWindow::ShowPlayback(bool always) {
    if (!output_) return;  // no sound was ever shown
    TPlayback p;
    p.Frames = shownSound_ ? shownSound_->Frames() : 0;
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

void TArchiveWindow::Closing() {
    StopSound();
}

}  // namespace kelvorn_ui
