/*
 * Connects the engine's log, warnings, messages and options to the command line's streams and
 * request, and draws the progress line. That line is driven by polling: Check reads the clock,
 * adjusts how often it wants to be called, and lets Draw run once enough time has passed. Draw and
 * Erase share `shown_`, the width in use on the terminal, so that old text is overwritten
 * completely.
 */
#include "TerminalSinks.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>

#include "Messages.h"
#include "Output.h"
#include "jfl/JFLFile.h"
#include "jfl/System.h"

namespace kelvorn_cli {

bool IsTerminal(std::FILE* f) {
    return JFLFile::platform::IsTerminal(f);
}

std::string Timing(std::int64_t startNs) {
    char text[32];
    std::snprintf(text, sizeof text, " in %.2f s",
                  static_cast<double>(SteadyNanoseconds() - startNs) / 1e9);
    return text;
}

std::int64_t FileSizeOr0(const std::string& path) {
    return std::max<std::int64_t>(JFLFile::platform::FileSize(path), 0);
}

void TStreamLog::Append(std::string_view line) {
    // Only a terminal gets escapes; a file or a pipe receives the bytes of the line unchanged.
    if (terminal_) {
        const std::string shown = Printable(line);
        std::fwrite(shown.data(), 1, shown.size(), out_);
    } else {
        std::fwrite(line.data(), 1, line.size(), out_);
    }
    std::fputc('\n', out_);
}

void TStreamWarnings::Append(std::string_view line) {
    PutLine(err_, "kelvorn-cli: warning: " + std::string(line));
}

void TStreamMessages::Show(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
}

// Asking for bitmaps only also turns RLE on, so that option works alone. The path is filled in
// even when no description was requested; `describe_` tells the two cases apart.
TCliOptions::TCliOptions(const TRequest& r)
    : rle_(r.Rle || r.RleBitmapsOnly),
      bitmapsOnly_(r.RleBitmapsOnly),
      describe_(r.DescribeTo.has_value()),
      path_(r.DescribeTo ? *r.DescribeTo : JFLFile::DefaultDescriptorPath()) {}

std::string FormatBytes(std::int64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) value /= 1024.0, ++unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

// A steady clock does not jump when the system time is set, but its values mean something only as
// differences.
std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TProgressLine::TProgressLine(std::FILE* out, std::string verb,
                             std::function<TProgressState()> probe, TClock clock)
    : out_(out), verb_(std::move(verb)), probe_(std::move(probe)), clock_(std::move(clock)) {
    // Reads the member `clock_`, since the parameter has been moved from. Setting `lastDraw_` to
    // the start means that work shorter than kRedrawInterval shows no progress line.
    start_ = lastCheck_ = lastDraw_ = clock_();
}

TProgressLine::~TProgressLine() {
    Erase();
}

void TProgressLine::Check(bool adapt) {
    calls_ = 0;
    const std::int64_t now = clock_();
    if (adapt) {
        // Read the clock every few milliseconds whatever the callers' pace: polls that come
        // fast stretch the stride; a slow stretch of work starts it afresh.
        const std::int64_t gap = now - lastCheck_;
        // Gaps between a quarter of kCheckInterval and four times it leave the stride alone, which
        // keeps it from changing at every check.
        if (gap < kCheckInterval / 4 && stride_ < kMaxStride)
            stride_ *= 2;
        else if (gap > kCheckInterval * 4)
            stride_ = 1;
        lastCheck_ = now;
    }
    if (now - lastDraw_ >= kRedrawInterval) Draw(now);
}

void TProgressLine::Draw(std::int64_t now) {
    const TProgressState s = probe_();
    // The rate is the average since the start, not the current speed: 3 MiB after 2 seconds shows
    // "1.5 MiB/s". At zero elapsed time it is 0, avoiding a division by zero.
    const double seconds = static_cast<double>(now - start_) / 1e9;
    const auto rate =
        static_cast<std::int64_t>(seconds > 0 ? static_cast<double>(s.Bytes) / seconds : 0);
    char text[160];
    const int n = std::snprintf(text, sizeof text, "%s: %" PRId64 "/%" PRId64 " members, %s, %s/s",
                                verb_.c_str(), s.Done, s.Total, FormatBytes(s.Bytes).c_str(),
                                FormatBytes(rate).c_str());
    // snprintf returns the length it wanted to write, so a line cut to the buffer must be limited
    // to 159 bytes here, or fwrite would read past `text`.
    const std::size_t len =
        n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1);
    std::fputc('\r', out_);
    std::fwrite(text, 1, len, out_);
    // Blank what is left of a longer line drawn before.
    for (std::size_t i = len; i < shown_; ++i) std::fputc(' ', out_);
    std::fflush(out_);
    // Keeps the widest line so far: after 60 characters, a line of 50 is followed by ten blanks
    // and `shown_` stays 60.
    shown_ = len > shown_ ? len : shown_;
    lastDraw_ = now;
    ++redraws_;
}

void TProgressLine::Erase() {
    // Nothing is written if no line was drawn, so a repeated call or the destructor after an Erase
    // has no effect on the stream.
    if (shown_ == 0) return;
    std::fputc('\r', out_);
    for (std::size_t i = 0; i < shown_; ++i) std::fputc(' ', out_);
    std::fputc('\r', out_);
    std::fflush(out_);
    shown_ = 0;
}

}  // namespace kelvorn_cli
