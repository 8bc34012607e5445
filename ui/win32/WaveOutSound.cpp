#include "WaveOutSound.h"

#include <mmsystem.h>

#include <array>
#include <vector>

namespace kelvorn_ui {

namespace {

constexpr const char* kNoDevice = "No sound device";
// Buffers queued on the device, each this long: a Stop silences at once all the same (the
// device is reset), and the first buffer starts the sound as soon as it is filled.
constexpr int kBuffers = 6;
constexpr int kBufferMs = 50;
// How often the thread tells the frame heard when no buffer comes back meanwhile.
constexpr DWORD kTickMs = 15;

// The format the device is opened in before any sound is played, so that the first Play of a
// sound of that format (the most common) finds it open: opening takes tens of milliseconds.
constexpr TPcmFormat kUsualFormat{44100, 2};

bool operator==(const TPcmFormat& a, const TPcmFormat& b) {
    return a.Rate == b.Rate && a.Channels == b.Channels;
}

// The default device, open in one format, playing a clip or waiting for one.
class TDevice {
  public:
    // Opens the device in `format`; null and the reason when it cannot. `done` is set each
    // time the device gives a buffer back.
    static std::unique_ptr<TDevice> Open(TPcmFormat format, HANDLE done, MMRESULT& result) {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = format.Channels;
        f.nSamplesPerSec = format.Rate;
        f.wBitsPerSample = 16;
        f.nBlockAlign = static_cast<WORD>(2 * format.Channels);
        f.nAvgBytesPerSec = format.Rate * f.nBlockAlign;
        HWAVEOUT out = nullptr;
        result = waveOutOpen(&out, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(done), 0,
                             CALLBACK_EVENT);
        if (result != MMSYSERR_NOERROR) return nullptr;
        return std::unique_ptr<TDevice>(new TDevice(out, format));
    }

    ~TDevice() {
        Reset();
        waveOutClose(out_);
    }

    const TPcmFormat& Format() const { return format_; }
    bool Playing() const { return feed_ != nullptr; }

    void Start(std::shared_ptr<const TSoundClip> clip) {
        Reset();
        feed_ = std::make_unique<TSoundFeed>(std::move(clip), format_);
        from_ = Played();
    }

    // Silences the device at once (it gives every buffer back) and forgets the clip.
    void Reset() {
        waveOutReset(out_);
        for (TBuffer& b : buffers_)
            if (b.Header.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(out_, &b.Header, sizeof b.Header);
        feed_.reset();
    }

    // Refills the buffers the device gave back; false once all of the clip has been played.
    bool Feed() {
        bool busy = false;
        for (TBuffer& b : buffers_) {
            if (b.Header.dwFlags & WHDR_PREPARED) {
                if (!(b.Header.dwFlags & WHDR_DONE)) {
                    busy = true;
                    continue;
                }
                waveOutUnprepareHeader(out_, &b.Header, sizeof b.Header);
            }
            const std::size_t frames = feed_->Read(b.Samples.data(), b.Samples.size() / Channels());
            if (frames == 0) continue;
            b.Header = WAVEHDR{};
            b.Header.lpData = reinterpret_cast<LPSTR>(b.Samples.data());
            b.Header.dwBufferLength = static_cast<DWORD>(frames * Channels() * 2);
            if (waveOutPrepareHeader(out_, &b.Header, sizeof b.Header) != MMSYSERR_NOERROR ||
                waveOutWrite(out_, &b.Header, sizeof b.Header) != MMSYSERR_NOERROR)
                return false;
            busy = true;
        }
        return busy;
    }

    // The clip's frame heard now.
    std::int64_t Heard() { return feed_->ClipFrame(Played() - from_); }

  private:
    struct TBuffer {
        std::vector<std::int16_t> Samples;
        WAVEHDR Header{};
    };

    TDevice(HWAVEOUT out, TPcmFormat format) : out_(out), format_(format) {
        for (TBuffer& b : buffers_)
            b.Samples.resize(static_cast<std::size_t>(format.Rate) * kBufferMs / 1000 *
                                 format.Channels +
                             format.Channels);
    }
    std::size_t Channels() const { return format_.Channels; }
    // The device's frames played since it was opened.
    std::int64_t Played() {
        MMTIME t{};
        t.wType = TIME_SAMPLES;
        if (waveOutGetPosition(out_, &t, sizeof t) != MMSYSERR_NOERROR) return from_;
        return t.wType == TIME_SAMPLES ? t.u.sample
               : t.wType == TIME_BYTES ? t.u.cb / (2 * Channels())
                                       : from_;
    }

    HWAVEOUT out_;
    TPcmFormat format_;
    std::unique_ptr<TSoundFeed> feed_;
    std::int64_t from_ = 0;  // Played() when the clip started
    std::array<TBuffer, kBuffers> buffers_;
};

// Why a device could not be opened, as the Play button says it.
std::string OpenFailure(MMRESULT result) {
    if (result == WAVERR_BADFORMAT) return "The sound device takes no 16-bit samples";
    if (waveOutGetNumDevs() == 0 || result == MMSYSERR_NODRIVER || result == MMSYSERR_BADDEVICEID)
        return kNoDevice;
    return "The sound device cannot be opened";
}

}  // namespace

TWaveOutSound::TWaveOutSound() {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread_ = std::thread([this] { Run(); });
}

TWaveOutSound::~TWaveOutSound() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
    }
    SetEvent(wake_);
    thread_.join();
    CloseHandle(wake_);
}

void TWaveOutSound::Give(TOrder order) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        order_ = std::move(order);
        order_.Given = true;
    }
    SetEvent(wake_);
}

void TWaveOutSound::Play(std::shared_ptr<const TSoundClip> clip) {
    Give({true, state_.Ask(true), std::move(clip)});
}

void TWaveOutSound::Stop() {
    Give({true, state_.Ask(false), nullptr});
}

void TWaveOutSound::Run() {
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MMRESULT result = MMSYSERR_NOERROR;
    std::unique_ptr<TDevice> device;
    if (waveOutGetNumDevs() > 0) device = TDevice::Open(kUsualFormat, done, result);
    state_.SetUnavailable(device ? "" : OpenFailure(result));
    std::uint64_t playing = 0;
    for (;;) {
        const HANDLE events[2] = {wake_, done};
        WaitForMultipleObjects(2, events, FALSE, device && device->Playing() ? kTickMs : INFINITE);
        TOrder order;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (quit_) break;
            std::swap(order, order_);
        }
        if (order.Given) {
            if (device) device->Reset();
            if (order.Clip && state_.Current(order.Ask)) {
                playing = order.Ask;
                // The clip's own format, else the usual one, which the feed converts to.
                const TPcmFormat wanted = PreferredFormat(*order.Clip);
                if (!device || !(device->Format() == wanted)) {
                    device.reset();
                    device = TDevice::Open(wanted, done, result);
                    if (!device && result == WAVERR_BADFORMAT)
                        device = TDevice::Open(kUsualFormat, done, result);
                }
                state_.SetUnavailable(device ? "" : OpenFailure(result));
                if (device)
                    device->Start(std::move(order.Clip));
                else
                    state_.Heard(playing, -1);
            }
        }
        if (!device || !device->Playing()) continue;
        if (!state_.Current(playing)) {
            device->Reset();
            continue;
        }
        if (!device->Feed()) {
            state_.Heard(playing, -1);
            device->Reset();
            continue;
        }
        state_.Heard(playing, device->Heard());
    }
    device.reset();
    CloseHandle(done);
}

std::unique_ptr<TSoundOutput> MakeSoundOutput() {
    return std::make_unique<TWaveOutSound>();
}

}  // namespace kelvorn_ui
