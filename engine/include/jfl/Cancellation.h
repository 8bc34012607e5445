// Stopping a command from another thread: a window's Escape asks the command that its worker
// thread runs to stop. The engine's calls check for it wherever they check for an interrupt
// (ThrowIfInterrupted: at every buffer, every member, every piece of a copy) and raise
// EJFLInterrupted with no signal, so what the command was writing is undone as for any
// failure.
#pragma once

#include <atomic>

namespace JFLFile {

class TJFLCancellation {
  public:
    void Request() { requested_.store(true, std::memory_order_relaxed); }
    void Reset() { requested_.store(false, std::memory_order_relaxed); }
    bool Requested() const { return requested_.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> requested_{false};
};

namespace detail {
// The cancellation the engine's calls on this thread check; none outside a TJFLCancelScope.
// Reached through functions: a thread-local variable shared across translation units trips
// the undefined-behaviour sanitizer of GCC 12.
const TJFLCancellation* ThreadCancellation();
void SetThreadCancellation(const TJFLCancellation* cancellation);
}  // namespace detail

// Makes `cancellation` the one this thread's engine calls check, for the life of the object.
class TJFLCancelScope {
  public:
    explicit TJFLCancelScope(const TJFLCancellation& cancellation)
        : previous_(detail::ThreadCancellation()) {
        detail::SetThreadCancellation(&cancellation);
    }
    ~TJFLCancelScope() { detail::SetThreadCancellation(previous_); }
    TJFLCancelScope(const TJFLCancelScope&) = delete;
    TJFLCancelScope& operator=(const TJFLCancelScope&) = delete;

  private:
    const TJFLCancellation* previous_;
};

}  // namespace JFLFile
