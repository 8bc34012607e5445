#include "QtSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace kelvorn_ui {

namespace {

constexpr const char* kNoDevice = "No sound device";
// How often the output's thread tells the frame heard and looks for the sound's end.
constexpr int kTickMs = 15;
// What the sink holds ahead of what is heard: Stop silences at once all the same (the sink is
// reset), and a short buffer keeps the start quick.
constexpr int kBufferMs = 100;
// How long past its end a sound is still told as playing: the device's latency, which a busy
// machine's sound server stretches.
constexpr int kTailMs = 300;
// How long a stopped sink is kept before it is deleted. Qt 6.4's PulseAudio sink starts a drain
// at the sound's end that calls back into the sink when it completes, and stopping the sink
// does not cancel it: deleted at once, the callback finds freed memory. A drain completes
// within the sink's buffer and the server's latency, well inside this.
constexpr int kRetireMs = 1000;

// How far ahead of the wall clock the sink may take the sound. A busy sound server lets a
// sink take seconds ahead, which a Stop then cannot take back: the sound would go on.
constexpr int kLeadMs = 250;

// The clip's pieces as the sequential device a sink pulls from, no further than allowed.
class TFeedDevice : public QIODevice {
  public:
    explicit TFeedDevice(TSoundFeed& feed)
        : feed_(feed), frameBytes_(2 * static_cast<qint64>(feed.Format().Channels)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return feed_.Ended(); }
    qint64 bytesAvailable() const override {
        return (Until() - read_) * frameBytes_ + QIODevice::bytesAvailable();
    }
    // Lets the sink read up to frame `until`, and wakes it when that is more than it had.
    void Allow(qint64 until) {
        if (until <= allowed_) return;
        const bool waiting = read_ >= Until();
        allowed_ = until;
        if (waiting && read_ < Until()) emit readyRead();
    }

  protected:
    qint64 readData(char* data, qint64 most) override {
        std::int16_t piece[4096];
        const qint64 pieceFrames = static_cast<qint64>(sizeof piece) / frameBytes_;
        qint64 done = 0;
        while (most - done >= frameBytes_ && read_ < Until()) {
            const std::size_t n = feed_.Read(
                piece, static_cast<std::size_t>(
                           std::min({pieceFrames, (most - done) / frameBytes_, Until() - read_})));
            if (n == 0) break;
            const qint64 bytes = static_cast<qint64>(n) * frameBytes_;
            std::memcpy(data + done, piece, static_cast<std::size_t>(bytes));
            done += bytes;
            read_ += static_cast<qint64>(n);
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    qint64 Until() const { return std::min<qint64>(allowed_, feed_.DeviceFrames()); }

    TSoundFeed& feed_;
    const qint64 frameBytes_;
    qint64 read_ = 0;
    qint64 allowed_ = 0;
};

}  // namespace

// Everything that touches the device, on the output's thread.
class TQtSoundEngine : public QObject {
  public:
    explicit TQtSoundEngine(TSoundPlayState& state) : state_(state) {
        timer_.setParent(this);  // to the output's thread with the engine
        timer_.setInterval(kTickMs);
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    }
    ~TQtSoundEngine() override {
        Release();
        // What stopped too recently for its drain to be surely done is kept for the program's
        // life, never freed: a few bytes once, where a freed sink could crash the program.
        static std::mutex keeping;  // each output's engine ends on a thread of its own
        const std::lock_guard<std::mutex> hold(keeping);
        for (TRetired& r : retired_)
            if (!r.Since.hasExpired(kRetireMs)) KeptForGood().push_back(std::move(r));
    }

    void LookForDevice() {
        state_.SetUnavailable(QMediaDevices::defaultAudioOutput().isNull() ? kNoDevice : "");
    }

    void Play(std::uint64_t ask, const std::shared_ptr<const TSoundClip>& clip) {
        Release();
        std::erase_if(retired_, [](const TRetired& r) { return r.Since.hasExpired(kRetireMs); });
        if (!state_.Current(ask)) return;  // a later Play or Stop came meanwhile
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return Fail(ask, kNoDevice);
        // The clip's own rate and channels, else what the device prefers, as 16-bit samples.
        const TPcmFormat wanted = PreferredFormat(*clip);
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Int16);
        format.setSampleRate(static_cast<int>(wanted.Rate));
        format.setChannelCount(wanted.Channels);
        if (!device.isFormatSupported(format))
            format.setSampleRate(device.preferredFormat().sampleRate());
        if (!device.isFormatSupported(format)) format.setChannelCount(wanted.Channels == 1 ? 2 : 1);
        if (!device.isFormatSupported(format))
            return Fail(ask, "The sound device takes no 16-bit samples");

        feed_ = std::make_unique<TSoundFeed>(
            clip, TPcmFormat{static_cast<std::uint32_t>(format.sampleRate()),
                             static_cast<std::uint16_t>(format.channelCount())});
        source_ = std::make_unique<TFeedDevice>(*feed_);
        source_->Allow(static_cast<qint64>(format.sampleRate()) * kLeadMs / 1000);
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
        sink_->start(source_.get());
        if (sink_->error() != QAudio::NoError)
            return Fail(ask, "The sound device cannot be opened");
        state_.SetUnavailable("");
        playing_ = ask;
        started_.start();
        timer_.start();
    }

    void Stop() { Release(); }

  private:
    void Tick() {
        if (!sink_) return;
        if (!state_.Current(playing_)) return Release();
        if (sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError)
            return Fail(playing_, "The sound device failed");
        // What the sink tells is what it took, not what was heard: on a busy machine it takes
        // seconds ahead. Heard is what the wall clock allows of that since Play; the sound is
        // over once the clock has run past its end by a tail for the device's latency.
        const std::int64_t rate = feed_->Format().Rate;
        const std::int64_t taken = sink_->processedUSecs() * rate / 1000000;
        const std::int64_t byClock = started_.nsecsElapsed() / 1000 * rate / 1000000;
        const std::int64_t played = std::min(taken, byClock);
        source_->Allow(byClock + rate * kLeadMs / 1000);
        if (feed_->Ended() && byClock >= feed_->DeviceFrames() + rate * kTailMs / 1000) {
            state_.Heard(playing_, -1);
            return Release();
        }
        state_.Heard(playing_, feed_->ClipFrame(played));
    }

    void Fail(std::uint64_t ask, const char* why) {
        Release();
        state_.SetUnavailable(why);
        state_.Heard(ask, -1);
    }

    // Silences the device at once (reset drops what it holds) and lets it go, kept a while
    // with what it reads from (kRetireMs).
    void Release() {
        timer_.stop();
        if (sink_) {
            sink_->reset();
            sink_->stop();
            retired_.push_back({std::move(feed_), std::move(source_), std::move(sink_), {}});
            retired_.back().Since.start();
        }
        sink_.reset();
        source_.reset();
        feed_.reset();
    }

    // A stopped sink, and the feed and device it read from, in the order they must go.
    struct TRetired {
        std::unique_ptr<TSoundFeed> Feed;
        std::unique_ptr<TFeedDevice> Source;
        std::unique_ptr<QAudioSink> Sink;
        QElapsedTimer Since;
    };
    // Made once and never destroyed, so that nothing in it is freed at the program's end
    // either.
    static std::vector<TRetired>& KeptForGood() {
        static auto* kept = new std::vector<TRetired>;
        return *kept;
    }

    TSoundPlayState& state_;
    QTimer timer_;
    std::unique_ptr<TSoundFeed> feed_;
    std::unique_ptr<TFeedDevice> source_;
    std::unique_ptr<QAudioSink> sink_;
    std::uint64_t playing_ = 0;
    QElapsedTimer started_;  // since the sink was started
    std::vector<TRetired> retired_;
};

TQtSoundOutput::TQtSoundOutput() {
    thread_.setObjectName("Kelvorn sound");
    engine_ = new TQtSoundEngine(state_);
    engine_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(engine_, [engine = engine_] { engine->LookForDevice(); });
}

TQtSoundOutput::~TQtSoundOutput() {
    QMetaObject::invokeMethod(
        engine_, [engine = engine_] { delete engine; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void TQtSoundOutput::Play(std::shared_ptr<const TSoundClip> clip) {
    const std::uint64_t ask = state_.Ask(true);
    QMetaObject::invokeMethod(
        engine_, [engine = engine_, ask, clip = std::move(clip)] { engine->Play(ask, clip); });
}

void TQtSoundOutput::Stop() {
    state_.Ask(false);
    QMetaObject::invokeMethod(engine_, [engine = engine_] { engine->Stop(); });
}

std::unique_ptr<TSoundOutput> MakeSoundOutput() {
    return std::make_unique<TQtSoundOutput>();
}

}  // namespace kelvorn_ui
