// A window's commands (extraction, edits, a find in members): one at a time on the window's
// worker, cancellable with Escape, their progress in the status bar, and what each leaves told
// to the window once it is over. The archive window and the folder window both run theirs
// here, so a command starts, counts, stops and fails alike in both.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveWorker.h"
#include "jfl/Reporting.h"

namespace kelvorn_ui {

// How a command ended, on the window's thread.
struct TCommandOutcome {
    // What the status bar says of it: the job's words, "<Verb> cancelled" or "<Verb> failed".
    std::string Status;
    bool Stopped = false;
    std::string Error;  // why it failed, for the error box; "" when it did not
    // What the job's sinks warned of beside a command that went on (a change its history could
    // not record), for the status bar.
    std::vector<std::string> Warnings;
};

class TCommandRunner {
  public:
    // The job: runs on the worker with sinks whose overall bar counts its steps (SetMax,
    // SetPosition), and returns what the status bar says when it is done. It may raise: an
    // EJFLInterrupted is a cancellation, anything else a failure.
    using TJob = std::function<std::string(const JFLFile::TJFLSinks&)>;

    // `showStatus`: the window's status bar shown again (the command's progress changed).
    TCommandRunner(TArchiveWorker& worker, TPostQueue& posts, std::function<void()> showStatus);

    bool Busy() const { return command_.has_value(); }
    // The status bar's words for the command running: "Extracting 3 of 10 (Esc cancels)", or
    // "Finding... (Esc cancels)" while its steps are not counted; "" when none runs.
    std::string RunningText() const;

    // Runs `job` on the worker after what is queued there, `total` its steps (0: the job's bar
    // says). `options`: what the sinks tell the engine's edits (null: the start values), kept
    // until the job is over.
    // `afterJob` runs on the worker once the job is over, whatever happened; `finished` then
    // runs on the window's thread, with the command no longer running. Nothing starts while a
    // command runs.
    void Run(const std::string& verb, std::int32_t total,
             std::shared_ptr<const JFLFile::TJFLOptions> options, TJob job,
             std::function<void()> afterJob, std::function<void(const TCommandOutcome&)> finished);
    // Escape: stops the command running (a job not started yet never starts).
    void Cancel();

  private:
    struct TCommand {
        std::string Verb;
        std::int32_t Done = 0, Total = 0;
    };
    TArchiveWorker& worker_;
    TPostQueue& posts_;
    std::function<void()> showStatus_;
    std::optional<TCommand> command_;
    std::shared_ptr<std::atomic<bool>> cancelled_;  // Escape before the job started
};

}  // namespace kelvorn_ui
