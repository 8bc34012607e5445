/*
 * Turns a decoded clip into the sample stream a device accepts, and keeps the play state that two
 * threads share. TSoundFeed fixes the clip's length in device frames when it is made; Read then
 * goes on from next_, passing frames through Mix and, where the rates differ, interpolating
 * between two of them. ClipFrame goes the other way, from device frames played to a clip frame.
 * TSoundPlayState stands apart from the feed and guards its fields with one mutex.
 */
#include "SoundOutput.h"

#include <algorithm>

namespace kelvorn_ui {

TPcmFormat PreferredFormat(const TSoundClip& clip) {
    return {clip.Rate, static_cast<std::uint16_t>(clip.Channels <= 2 ? clip.Channels : 2)};
}

TSoundFeed::TSoundFeed(std::shared_ptr<const TSoundClip> clip, TPcmFormat device)
    : clip_(std::move(clip)), device_(device) {
    const std::int64_t frames = clip_->Frames();
    // Rounded up so that the clip's tail is not lost: 3 frames at 22050 Hz make 7 at 48000 Hz
    // (6.53 before rounding).
    total_ = device_.Rate == clip_->Rate ? frames
                                         : (frames * device_.Rate + clip_->Rate - 1) / clip_->Rate;
}

std::int64_t TSoundFeed::ClipFrame(std::int64_t played) const {
    const std::int64_t f =
        device_.Rate == clip_->Rate ? played : played * clip_->Rate / device_.Rate;
    return std::clamp<std::int64_t>(f, 0, clip_->Frames());
}

void TSoundFeed::Mix(std::int64_t f, std::int32_t* out) const {
    const int from = clip_->Channels, to = device_.Channels;
    const std::int16_t* s = clip_->Samples.data() + static_cast<std::size_t>(f) * from;
    if (from == to) {
        for (int c = 0; c < to; ++c) out[c] = s[c];
    } else if (to == 1) {
        std::int32_t sum = 0;
        for (int c = 0; c < from; ++c) sum += s[c];
        out[0] = sum / from;
    } else if (from == 1) {
        for (int c = 0; c < to; ++c) out[c] = s[0];
    } else {
        // Down to stereo: even-numbered channels left, odd-numbered right.
        std::int32_t sum[2] = {0, 0};
        int count[2] = {0, 0};
        for (int c = 0; c < from; ++c) {
            sum[c % 2] += s[c];
            ++count[c % 2];
        }
        for (int c = 0; c < to; ++c) out[c] = sum[c % 2] / count[c % 2];
    }
}

std::size_t TSoundFeed::Read(std::int16_t* out, std::size_t frames) {
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(frames), total_ - next_));
    const int to = device_.Channels;
    // Mix fills device_.Channels entries of each, so the device may have at most kMostChannels
    // channels.
    std::int32_t a[kMostChannels], b[kMostChannels];
    const std::int64_t last = clip_->Frames() - 1;
    for (std::size_t i = 0; i < n; ++i, ++next_, out += to) {
        if (device_.Rate == clip_->Rate) {
            Mix(next_, a);
        } else {
            // Between the clip's frames either side of where this device frame falls.
            const std::int64_t at = next_ * clip_->Rate;
            // With 22050 Hz played at 48000 Hz, device frame 1 gives f 0 and part 22050; samples 0
            // and 1000 then yield 459. On the last frame b repeats a, so its value is held.
            const std::int64_t f = std::min(at / device_.Rate, last);
            const std::int64_t part = f < last ? at % device_.Rate : 0;
            Mix(f, a);
            Mix(std::min(f + 1, last), b);
            for (int c = 0; c < to; ++c)
                a[c] += static_cast<std::int32_t>((b[c] - a[c]) * part / device_.Rate);
        }
        // Averages and interpolated values stay between 16-bit samples, so the cast loses nothing.
        for (int c = 0; c < to; ++c) out[c] = static_cast<std::int16_t>(a[c]);
    }
    return n;
}

std::uint64_t TSoundPlayState::Ask(bool play) {
    std::lock_guard<std::mutex> hold(lock_);
    position_ = play ? 0 : -1;
    return ++last_;
}

bool TSoundPlayState::Current(std::uint64_t ask) const {
    std::lock_guard<std::mutex> hold(lock_);
    return ask == last_;
}

void TSoundPlayState::Heard(std::uint64_t ask, std::int64_t frame) {
    std::lock_guard<std::mutex> hold(lock_);
    // Tested under the lock Ask takes: if a Play got 1 and a Stop 2, a late Heard(1, 500) is
    // dropped and the position stays -1.
    if (ask == last_) position_ = frame;
}

std::int64_t TSoundPlayState::Position() const {
    std::lock_guard<std::mutex> hold(lock_);
    return position_;
}

void TSoundPlayState::SetUnavailable(std::string why) {
    std::lock_guard<std::mutex> hold(lock_);
    unavailable_ = std::move(why);
}

std::string TSoundPlayState::Unavailable() const {
    std::lock_guard<std::mutex> hold(lock_);
    return unavailable_;
}

}  // namespace kelvorn_ui
