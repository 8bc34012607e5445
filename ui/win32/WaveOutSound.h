// The sound output on Windows' waveOut (winmm, part of every Windows): a thread of its own
// opens the device, keeps a few short buffers queued from a TSoundFeed, and resets the device
// the moment a Stop comes, so the window's thread never waits on the device. The device stays
// open between sounds (opened ahead in the usual format), so a Play starts without waiting
// for it to open unless the sound needs another format.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "SoundOutput.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TWaveOutSound : public TSoundOutput {
  public:
    // Starts the output's thread, which looks for a device.
    TWaveOutSound();
    // Stops what plays and ends the thread.
    ~TWaveOutSound() override;
    TWaveOutSound(const TWaveOutSound&) = delete;
    TWaveOutSound& operator=(const TWaveOutSound&) = delete;

    std::string Unavailable() const override { return state_.Unavailable(); }
    void Play(std::shared_ptr<const TSoundClip> clip) override;
    void Stop() override;
    std::int64_t Position() const override { return state_.Position(); }

  private:
    // What the window's thread asked for last and the output's thread has not taken yet.
    struct TOrder {
        bool Given = false;
        std::uint64_t Ask = 0;
        std::shared_ptr<const TSoundClip> Clip;  // null: stop
    };
    void Give(TOrder order);
    void Run();

    TSoundPlayState state_;
    std::mutex lock_;
    TOrder order_;
    bool quit_ = false;
    HANDLE wake_ = nullptr;  // set when an order or the end is given
    std::thread thread_;     // last: starts once the rest is ready
};

}  // namespace kelvorn_ui
