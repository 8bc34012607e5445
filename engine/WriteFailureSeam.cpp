// The test seam that makes writes fail as on a full disk (Platform.h), shared by both systems'
// WriteAt; the one that makes copies within the system copy less or nothing; and the one that
// lets a test act between BeginReplace's open and its taking the file.
#include <algorithm>
#include <atomic>
#include <utility>

#include "Platform.h"

namespace JFLFile::platform {

namespace {
// Bytes that may still be written; negative while no failure is set up.
std::atomic<std::int64_t> writeBudget{-1};
}  // namespace

void FailWritesAfter(std::int64_t bytes) {
    writeBudget = std::max<std::int64_t>(bytes, 0);
}

void StopFailingWrites() {
    writeBudget = -1;
}

// Files are written on one thread at a time (the packer's readers only read), so the budget
// needs no more than an atomic word.
std::size_t WritableBytes(std::size_t n) {
    const std::int64_t budget = writeBudget.load(std::memory_order_relaxed);
    if (budget < 0) return n;
    const auto allowed =
        static_cast<std::size_t>(std::min<std::int64_t>(budget, static_cast<std::int64_t>(n)));
    writeBudget.store(budget - static_cast<std::int64_t>(allowed), std::memory_order_relaxed);
    return allowed;
}

namespace {
// The most a copy within the system may copy in one call; negative while no limit is set.
std::atomic<std::int64_t> systemCopyLimit{-1};
}  // namespace

void LimitSystemCopies(std::int64_t most) {
    systemCopyLimit = std::max<std::int64_t>(most, 0);
}

void CopySystemAsItIs() {
    systemCopyLimit = -1;
}

std::size_t SystemCopyBytes(std::size_t n) {
    const std::int64_t most = systemCopyLimit.load(std::memory_order_relaxed);
    if (most < 0) return n;
    return static_cast<std::size_t>(std::min<std::int64_t>(most, static_cast<std::int64_t>(n)));
}

namespace {
std::function<void()> beforeTaking;  // set and run on the test's own thread
}  // namespace

void BeforeTakingNextReplaced(std::function<void()> hook) {
    beforeTaking = std::move(hook);
}

void RunBeforeTakingHook() {
    if (!beforeTaking) return;
    const std::function<void()> hook = std::move(beforeTaking);
    beforeTaking = nullptr;
    hook();
}

}  // namespace JFLFile::platform
