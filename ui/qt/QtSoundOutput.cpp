#include "QtSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <cstring>

namespace kelvorn_ui {

namespace {

constexpr const char* kNoDevice = "No sound device";
// How often the output's thread tells the frame heard and looks for the sound's end.
constexpr int kTickMs = 15;
// What the sink holds ahead of what is heard: Stop silences at once all the same (the sink is
// reset), and a short buffer keeps the start quick.
constexpr int kBufferMs = 100;

// The clip's pieces as the sequential device a sink pulls from.
class TFeedDevice : public QIODevice {
  public:
    explicit TFeedDevice(TSoundFeed& feed)
        : feed_(feed), frameBytes_(2 * static_cast<qint64>(feed.Format().Channels)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return feed_.Ended(); }
    qint64 bytesAvailable() const override {
        return (feed_.DeviceFrames() - read_) * frameBytes_ + QIODevice::bytesAvailable();
    }

  protected:
    qint64 readData(char* data, qint64 most) override {
        std::int16_t piece[4096];
        const qint64 pieceFrames = static_cast<qint64>(sizeof piece) / frameBytes_;
        qint64 done = 0;
        while (most - done >= frameBytes_) {
            const std::size_t n = feed_.Read(piece, static_cast<std::size_t>(std::min(
                                                        pieceFrames, (most - done) / frameBytes_)));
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
    TSoundFeed& feed_;
    const qint64 frameBytes_;
    qint64 read_ = 0;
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
    ~TQtSoundEngine() override { Release(); }

    void LookForDevice() {
        state_.SetUnavailable(QMediaDevices::defaultAudioOutput().isNull() ? kNoDevice : "");
    }

    void Play(std::uint64_t ask, const std::shared_ptr<const TSoundClip>& clip) {
        Release();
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
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
        sink_->start(source_.get());
        if (sink_->error() != QAudio::NoError)
            return Fail(ask, "The sound device cannot be opened");
        state_.SetUnavailable("");
        playing_ = ask;
        idle_.invalidate();
        timer_.start();
    }

    void Stop() { Release(); }

  private:
    void Tick() {
        if (!sink_) return;
        if (!state_.Current(playing_)) return Release();
        if (sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError)
            return Fail(playing_, "The sound device failed");
        const std::int64_t played = sink_->processedUSecs() * feed_->Format().Rate / 1000000;
        // The feed is done once the sink has pulled all of it; the sound, once the sink has
        // played it, or has stayed idle for want of more longer than its buffer lasts (its
        // clock may stop short of the end).
        if (feed_->Ended() && sink_->state() == QAudio::IdleState && !idle_.isValid())
            idle_.start();
        if (feed_->Ended() && (played >= feed_->DeviceFrames() ||
                               (idle_.isValid() && idle_.elapsed() > 2 * kBufferMs))) {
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

    // Silences the device at once (reset drops what it holds) and lets it go.
    void Release() {
        timer_.stop();
        if (sink_) {
            sink_->reset();
            sink_->stop();
        }
        sink_.reset();
        source_.reset();
        feed_.reset();
    }

    TSoundPlayState& state_;
    QTimer timer_;
    std::unique_ptr<TSoundFeed> feed_;
    std::unique_ptr<TFeedDevice> source_;
    std::unique_ptr<QAudioSink> sink_;
    std::uint64_t playing_ = 0;
    QElapsedTimer idle_;  // since the sink went idle at the sound's end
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
