// What kelvorn-cli plugs into the engine's reporting interfaces: the log on a stream, the
// compressor's messages on a stream, the options from the command line, and a one-line
// progress display for terminals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "CommandLine.h"
#include "jfl/Reporting.h"

namespace kelvorn_cli {

bool IsTerminal(std::FILE* f);

// Every log line, one per line: byte for byte as the log pane would hold it when `out` is a
// pipe or a file, with the names in it made safe (Printable) when it is a terminal.
class TStreamLog final : public JFLFile::TJFLLogPane {
  public:
    explicit TStreamLog(std::FILE* out) : out_(out), terminal_(IsTerminal(out)) {}
    void Append(std::string_view line) override;

  private:
    std::FILE* out_;
    bool terminal_;
};

// The compressor's modal messages become plain lines; nobody has to close anything.
class TStreamMessages final : public JFLFile::TJFLMessageBox {
  public:
    explicit TStreamMessages(std::FILE* out) : out_(out) {}
    void Show(std::string_view text) override;

  private:
    std::FILE* out_;
};

// The engine's warnings on a stream, one per line after "kelvorn-cli: warning: ", made safe
// for a terminal (Printable).
class TStreamWarnings final : public JFLFile::TJFLLogPane {
  public:
    explicit TStreamWarnings(std::FILE* err) : err_(err) {}
    void Append(std::string_view line) override;

  private:
    std::FILE* err_;
};

// The options state as the command line sets it.
class TCliOptions final : public JFLFile::TJFLOptions {
  public:
    explicit TCliOptions(const TRequest& r);
    bool RLECompression() const override { return rle_; }
    bool CompressOnlyBitmaps() const override { return bitmapsOnly_; }
    bool GenerateDescription() const override { return describe_; }
    std::string DescriptionPath() const override { return path_; }

  private:
    bool rle_, bitmapsOnly_, describe_;
    std::string path_;
};

// "1.5 MiB": bytes with a binary unit, one decimal from KiB on.
std::string FormatBytes(std::int64_t bytes);

// Monotonic time in nanoseconds.
using TClock = std::function<std::int64_t()>;
std::int64_t SteadyNanoseconds();

// Where the work stands when the line is drawn.
struct TProgressState {
    std::int64_t Done = 0;   // members finished
    std::int64_t Total = 0;  // members in all
    std::int64_t Bytes = 0;  // bytes read so far
};

// One progress line on a terminal, redrawn in place ("\r") at most ten times a second.
// Callers poll it as often as they like: Poll() reads the clock only every so many calls
// (the stride adapts so that the clock is read every few milliseconds), PollNow() reads it
// at once and starts the stride afresh. Nothing is drawn during the first tenth of a second, so
// quick jobs leave no trace.
class TProgressLine {
  public:
    TProgressLine(std::FILE* out, std::string verb, std::function<TProgressState()> probe,
                  TClock clock = SteadyNanoseconds);
    ~TProgressLine();  // erases the line
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    void Poll() {
        if (++calls_ >= stride_) Check(true);
    }
    void PollNow() {
        stride_ = 1;  // a new member may come at a new pace
        Check(false);
    }
    // Blanks the line and returns the cursor to its start.
    void Erase();
    int Redraws() const { return redraws_; }

    static constexpr std::int64_t kRedrawInterval = 100'000'000;  // ns
    static constexpr std::int64_t kCheckInterval = 5'000'000;     // ns, what Poll() aims at
    static constexpr std::uint32_t kMaxStride = 64;

  private:
    void Check(bool adapt);
    void Draw(std::int64_t now);

    std::FILE* out_;
    std::string verb_;
    std::function<TProgressState()> probe_;
    TClock clock_;
    std::int64_t start_, lastCheck_, lastDraw_;
    std::uint32_t calls_ = 0, stride_ = 1;
    std::size_t shown_ = 0;  // characters on the line now
    int redraws_ = 0;
};

// The engine's overall and per-file bars, feeding a progress line. The overall bar's
// position is the number of members done (unpacking puts it back to 0 at the end, which is
// not progress lost).
class TOverallBar final : public JFLFile::TJFLProgressBar {
  public:
    explicit TOverallBar(TProgressLine& line) : line_(line) {}
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t) override {}
    void SetPosition(std::int32_t v) override {
        position_ = v;
        if (v > done_) done_ = v;
        line_.PollNow();
    }
    std::int32_t Position() const override { return position_; }
    std::int32_t Done() const { return done_; }

  private:
    TProgressLine& line_;
    std::int32_t position_ = 0, done_ = 0;
};

// The per-file bar follows the bytes read of the member being packed; summed over the
// members they are the bytes read so far. Positions are the low 32 bits of a byte count, so
// they are added up as unsigned steps; a position that goes back starts a new member.
class TMemberBar final : public JFLFile::TJFLProgressBar {
  public:
    explicit TMemberBar(TProgressLine& line) : line_(line) {}
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t) override {}
    void SetPosition(std::int32_t v) override {
        const auto now = static_cast<std::uint32_t>(v),
                   before = static_cast<std::uint32_t>(position_);
        bytesRead_ += now >= before ? now - before : now;
        position_ = v;
        line_.Poll();
    }
    std::int32_t Position() const override { return position_; }
    std::int64_t BytesRead() const { return bytesRead_; }

  private:
    TProgressLine& line_;
    std::int32_t position_ = 0;
    std::int64_t bytesRead_ = 0;
};

}  // namespace kelvorn_cli
