// The sound output on Qt Multimedia (PulseAudio or PipeWire underneath): a QAudioSink that
// lives on a thread of its own and pulls the clip a piece at a time through a TSoundFeed, so
// that neither opening the device nor feeding it ever runs on the window's thread.
#pragma once

#include <QThread>

#include "SoundOutput.h"

namespace kelvorn_ui {

class TQtSoundEngine;

class TQtSoundOutput : public TSoundOutput {
  public:
    // Needs a QCoreApplication; starts the output's thread, which looks for a device.
    TQtSoundOutput();
    // Stops what plays and ends the thread.
    ~TQtSoundOutput() override;
    TQtSoundOutput(const TQtSoundOutput&) = delete;
    TQtSoundOutput& operator=(const TQtSoundOutput&) = delete;

    std::string Unavailable() const override { return state_.Unavailable(); }
    void Play(std::shared_ptr<const TSoundClip> clip) override;
    void Stop() override;
    std::int64_t Position() const override { return state_.Position(); }

  private:
    TSoundPlayState state_;
    QThread thread_;
    TQtSoundEngine* engine_ = nullptr;  // lives on thread_
};

}  // namespace kelvorn_ui
