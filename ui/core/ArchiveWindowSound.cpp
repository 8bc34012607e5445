// The archive window's sound: its selected entry's, played and stopped through the preview's
// sound (PreviewSound.h), which the folder window shares.
#include "ArchiveWindow.h"

namespace kelvorn_ui {

void TArchiveWindow::PlayOrStop() {
    const std::int32_t chosen = selected_.size() == 1 ? selected_.front() : -1;
    sound_.PlayOrStop(chosen, chosen >= 0 && preview_.Shown() == chosen);
}

void TArchiveWindow::SoundTick() {
    sound_.Tick();
}

void TArchiveWindow::Closing() {
    sound_.Stop();
}

}  // namespace kelvorn_ui
