/*
 * Runs one command at a time on the worker and keeps its state for the status bar. command_
 * belongs to the window's thread, and the worker changes it by posting functions there. Run queues
 * the job, progress posts update command_, and a last post clears it and calls finished. Posts run
 * in order, so a command's progress comes before its end and cannot fall to the next command.
 */
#include "CommandRunner.h"

#include <chrono>

#include "jfl/JFLErrors.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;

namespace {

using Clock = std::chrono::steady_clock;

// A command's progress reaches the status bar at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// A command's overall bar: its position reaches the status bar through the post queue.
class TCommandProgress final : public JFLFile::TJFLProgressBar {
  public:
    TCommandProgress(TPostQueue& posts, std::function<void(std::int32_t, std::int32_t)> show)
        : posts_(posts), show_(std::move(show)) {}
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t v) override { max_ = v; }
    void SetPosition(std::int32_t v) override {
        position_ = v;
        // The count shown does not go back when the bar does: after positions 5 and 3 done_ is 5,
        // while Position gives 3.
        if (v > done_) done_ = v;
        const Clock::time_point now = Clock::now();
        if (now - shown_ < kProgressInterval) return;
        shown_ = now;
        // Holds copies, since the bar lives on the worker's stack and may be gone when the
        // window's thread runs this.
        posts_.Post([show = show_, done = done_, max = max_] { show(done, max); });
    }
    std::int32_t Position() const override { return position_; }

  private:
    TPostQueue& posts_;
    std::function<void(std::int32_t, std::int32_t)> show_;
    // A max_ of -1 means the job has set no maximum, and the command's total is then left alone.
    std::int32_t position_ = 0, done_ = 0, max_ = -1;
    Clock::time_point shown_{};
};

// The warnings of a command's sinks, kept for the window's thread.
class TWarningLines final : public JFLFile::TJFLLogPane {
  public:
    void Append(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

}  // namespace

TCommandRunner::TCommandRunner(TArchiveWorker& worker, TPostQueue& posts,
                               std::function<void()> showStatus)
    : worker_(worker), posts_(posts), showStatus_(std::move(showStatus)) {}

std::string TCommandRunner::RunningText() const {
    if (!command_) return "";
    return command_->Total > 0 ? Concat(command_->Verb, " ", command_->Done, " of ",
                                        command_->Total, " (Esc cancels)")
                               : command_->Verb + "... (Esc cancels)";
}

void TCommandRunner::Run(const std::string& verb, std::int32_t total,
                         std::shared_ptr<const JFLFile::TJFLOptions> options, TJob job,
                         std::function<void()> afterJob,
                         std::function<void(const TCommandOutcome&)> finished) {
    if (command_) return;
    command_ = TCommand{verb, 0, total};
    // Each command gets a flag of its own, shared with its job, so a cancellation cannot carry
    // over to the next one.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    showStatus_();
    worker_.Queue(
        [this, verb, options, cancelled = cancelled_, job = std::move(job),
         afterJob = std::move(afterJob), finished = std::move(finished)] {
            TCommandProgress progress(posts_, [this](std::int32_t done, std::int32_t max) {
                if (!command_) return;
                command_->Done = done;
                // A total of 0 takes the bar's maximum: SetMax(40) and then SetPosition(7), once
                // posted, turn "Finding..." into "Finding 7 of 40". A total given to Run is kept.
                if (max > 0 && command_->Total == 0) command_->Total = max;
                showStatus_();
            });
            TWarningLines warnings;
            // The sinks hold a bare pointer to the options; the captured shared_ptr keeps them
            // alive until the job is over.
            const JFLFile::TJFLSinks sinks{nullptr,       &progress, nullptr,
                                           options.get(), nullptr,   &warnings};
            TCommandOutcome outcome;
            try {
                if (*cancelled) throw JFLFile::EJFLInterrupted(0);  // before it started
                outcome.Status = job(sinks);
            } catch (const JFLFile::EJFLInterrupted&) {
                outcome.Stopped = true;
                outcome.Status = verb + " cancelled";
            } catch (const std::bad_alloc&) {
                outcome.Error = "Out of memory";
            } catch (const std::exception& e) {
                outcome.Error = JFLFile::ExplainedError(e);
            }
            if (!outcome.Error.empty()) outcome.Status = verb + " failed";
            outcome.Warnings = std::move(warnings.Lines);
            // Runs after a failure or a cancellation too, and before the last post, so that
            // finished can count on its work being done.
            if (afterJob) afterJob();
            posts_.Post([this, outcome = std::move(outcome), finished] {
                // Cleared first, so that finished may start the next command, which Run would
                // otherwise ignore.
                command_.reset();
                finished(outcome);
            });
        },
        false, true);
}

void TCommandRunner::Cancel() {
    if (!command_) return;
    *cancelled_ = true;
    // Reaches a job that is running; the flag set above covers one still waiting in the worker's
    // queue.
    worker_.Cancel();
}

}  // namespace kelvorn_ui
