// Playing a decoded sound, without any toolkit: the interface each toolkit's output implements
// (Qt Multimedia's audio sink on Linux, waveOut on Windows), and the feed that cuts a clip into
// the pieces a device asks for.
//
// An output owns a thread of its own: Play and Stop only leave word for it and return, so the
// window's thread never waits for a device to open, fill or close, and the device is fed a
// piece at a time from the clip in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "SoundMember.h"

namespace kelvorn_ui {

class TSoundOutput {
  public:
    virtual ~TSoundOutput() = default;
    // Why this machine plays no sound ("" when it does, and while that is not known yet), e.g.
    // "No sound device": for the Play button. Never waits.
    virtual std::string Unavailable() const = 0;
    // Plays the clip from its start, after stopping what played before. Returns at once.
    virtual void Play(std::shared_ptr<const TSoundClip> clip) = 0;
    // Stops what plays; silence follows at once. Returns at once.
    virtual void Stop() = 0;
    // The frame of the clip being heard now, from the moment Play is called (0 until the device
    // starts); -1 when nothing plays: never started, stopped, played to its end, or the device
    // failed (Unavailable says why then).
    virtual std::int64_t Position() const = 0;
};

// This toolkit's output (ui/qt, ui/win32).
std::unique_ptr<TSoundOutput> MakeSoundOutput();

// What an output's own thread and the window's thread share: which Play or Stop came last,
// the frame heard of the clip that plays, and why no sound can be played. Each Play and Stop
// gets a number; the output's thread tells what it hears under the number it plays for, and
// is not heard once a later Play or Stop has come, so a Stop shows at once, whatever the
// device still does.
class TSoundPlayState {
  public:
    // A Play (`play`) or a Stop asked for: its number. The position becomes 0 or -1.
    std::uint64_t Ask(bool play);
    // Whether `ask` is still the last Play or Stop asked for.
    bool Current(std::uint64_t ask) const;
    // The frame heard of the clip that `ask` plays (-1: it has ended), when `ask` is current.
    void Heard(std::uint64_t ask, std::int64_t frame);
    std::int64_t Position() const;
    void SetUnavailable(std::string why);
    std::string Unavailable() const;

  private:
    mutable std::mutex lock_;
    std::uint64_t last_ = 0;
    std::int64_t position_ = -1;
    std::string unavailable_;
};

// The samples a device takes: 16-bit signed, interleaved.
struct TPcmFormat {
    std::uint32_t Rate = 0;
    std::uint16_t Channels = 0;
};

// What a device is asked for first: the clip's rate, its channels when it has one or two, else
// stereo.
TPcmFormat PreferredFormat(const TSoundClip& clip);

// A clip in a device's format, a piece at a time: its channels mixed down when the device has
// fewer (to mono: all of them alike; to stereo: the even-numbered to the left, the odd-numbered
// to the right, as WAVE orders left and right speakers) or copied to both when it has two and
// the clip one; its rate converted by linear interpolation when the device does not take it.
// Used on one thread, the output's.
class TSoundFeed {
  public:
    TSoundFeed(std::shared_ptr<const TSoundClip> clip, TPcmFormat device);
    // Writes up to `frames` of the device's frames to `out`; returns how many (0: the end).
    std::size_t Read(std::int16_t* out, std::size_t frames);
    // The device frames the whole clip makes.
    std::int64_t DeviceFrames() const { return total_; }
    bool Ended() const { return next_ >= total_; }
    // The frame of the clip heard once the device has played `played` of its frames.
    std::int64_t ClipFrame(std::int64_t played) const;
    const TPcmFormat& Format() const { return device_; }

  private:
    // The clip's frame `f` in the device's channels, into out[0 .. device_.Channels).
    void Mix(std::int64_t f, std::int32_t* out) const;

    std::shared_ptr<const TSoundClip> clip_;
    TPcmFormat device_;
    std::int64_t total_ = 0;
    std::int64_t next_ = 0;  // the next device frame Read writes
};

}  // namespace kelvorn_ui
