// The archive window's second thread, and the way back from it. Every file operation of an
// archive window runs on its worker, one job at a time, so the window never waits on a disk or
// a large member; what a job finds comes back as a function posted to the window's thread,
// which runs the posted functions when its toolkit wakes it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "jfl/Cancellation.h"

namespace kelvorn_ui {

// Functions for the window's thread, posted from any thread.
class TPostQueue {
  public:
    // `wake` is called (on the posting thread) when the queue gets its first function, so that
    // the toolkit calls RunPosted on the window's thread soon.
    explicit TPostQueue(std::function<void()> wake) : wake_(std::move(wake)) {}
    void Post(std::function<void()> f);
    // Runs what was posted so far, in order (on the window's thread); returns how many ran.
    std::size_t RunPosted();

  private:
    std::function<void()> wake_;
    std::mutex lock_;
    std::deque<std::function<void()>> posted_;
};

class TArchiveWorker {
  public:
    TArchiveWorker();
    // Cancels the job running, drops the ones waiting, and waits for the thread to end.
    ~TArchiveWorker();
    TArchiveWorker(const TArchiveWorker&) = delete;
    TArchiveWorker& operator=(const TArchiveWorker&) = delete;

    // Queues a job: after the ones queued before, or with `urgent` before them. A job that
    // `cancellable` is stopped by Cancel (its engine calls raise EJFLInterrupted).
    void Queue(std::function<void()> job, bool urgent = false, bool cancellable = false);
    // Runs the job before every queued one and waits for it (the calling thread blocks): for
    // a drop that asks for its files now.
    void RunAndWait(std::function<void()> job);
    // Waits until every job queued so far has run (jobs they queue meanwhile too).
    void Drain();
    // Asks the running job to stop, when it is cancellable.
    void Cancel();
    // Drops every queued job and asks the running one to stop, cancellable or not.
    void StopAll();

  private:
    struct TJob {
        std::function<void()> Run;
        bool Cancellable;
    };
    void Loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<TJob> jobs_;
    bool stopping_ = false;
    bool runningCancellable_ = false;
    JFLFile::TJFLCancellation cancellation_;
    std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace kelvorn_ui
