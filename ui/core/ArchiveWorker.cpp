/*
 * Runs jobs one after another on a second thread and carries functions back to the window's thread
 * through a queue of its own. Callers put jobs in jobs_ under lock_, and Loop takes them from the
 * front and runs them with the lock released. A stop is a request in cancellation_, which the
 * running job's engine calls meet through the scope Loop opens. The destructor stops the work
 * before it joins the thread.
 */
#include "ArchiveWorker.h"

#include <future>

#include "jfl/System.h"

namespace kelvorn_ui {

void TPostQueue::Post(std::function<void()> f) {
    bool first;
    {
        const std::lock_guard lock(lock_);
        first = posted_.empty();
        posted_.push_back(std::move(f));
    }
    // Called with the lock released, so wake_ may itself post or run the queue. Three posts before
    // the next RunPosted give one wake.
    if (first && wake_) wake_();
}

std::size_t TPostQueue::RunPosted() {
    std::deque<std::function<void()>> ready;
    {
        const std::lock_guard lock(lock_);
        // Taken out under the lock and run without it, so a function may post another; that one
        // finds posted_ empty, wakes the toolkit again and waits for the next call.
        ready.swap(posted_);
    }
    for (std::function<void()>& f : ready) f();
    return ready.size();
}

TArchiveWorker::TArchiveWorker() : thread_([this] { Loop(); }) {}

TArchiveWorker::~TArchiveWorker() {
    StopAll();
    {
        const std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TArchiveWorker::Queue(std::function<void()> job, bool urgent, bool cancellable) {
    {
        const std::lock_guard lock(lock_);
        // Of two urgent jobs that both still wait, the later one runs first.
        if (urgent)
            jobs_.push_front({std::move(job), cancellable});
        else
            jobs_.push_back({std::move(job), cancellable});
    }
    wake_.notify_all();
}

void TArchiveWorker::RunAndWait(std::function<void()> job) {
    std::promise<void> done;
    Queue(
        [&] {
            try {
                job();
            } catch (...) {
                done.set_exception(std::current_exception());
                return;
            }
            done.set_value();
        },
        true);
    done.get_future().get();
}

void TArchiveWorker::Drain() {
    for (;;) {
        std::promise<void> done;
        Queue([&] { done.set_value(); });
        done.get_future().get();
        const std::lock_guard lock(lock_);
        if (jobs_.empty()) return;
    }
}

void TArchiveWorker::Cancel() {
    const std::lock_guard lock(lock_);
    // Between jobs, and during a job that is not cancellable, the flag is false and nothing is
    // requested.
    if (runningCancellable_) cancellation_.Request();
}

void TArchiveWorker::StopAll() {
    const std::lock_guard lock(lock_);
    jobs_.clear();
    cancellation_.Request();
}

void TArchiveWorker::Loop() {
    // The window's paths and names reach the file system as UTF-8 text on this thread (on
    // Windows; elsewhere paths are bytes either way).
    JFLFile::platform::SetUtf8Paths(true);
    const JFLFile::TJFLCancelScope scope(cancellation_);
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tested before a job is taken, so jobs still waiting at the end are not run.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Under the same lock as the taking of the job: a request made for an earlier job is
            // wiped, and one made from here on meets this job.
            cancellation_.Reset();
            runningCancellable_ = job.Cancellable;
        }
        try {
            job.Run();  // a job posts what it raises; nothing may end the thread
        } catch (...) {
        }
        // Declared after job, so the lock is released before what the job captured is destroyed.
        const std::lock_guard lock(lock_);
        runningCancellable_ = false;
    }
}

}  // namespace kelvorn_ui
