// Seams for tests only: what a test makes the platform layer do to reach paths that a healthy
// machine never takes. Not for use outside tests.
#pragma once

#include <cstdint>
#include <functional>

namespace JFLFile::platform {

// Every write after the next `bytes` bytes, in any file, fails as on a full disk (a short
// write, then none at all) until StopFailingWrites: tests reach every write site this way, on
// every system.
void FailWritesAfter(std::int64_t bytes);
void StopFailingWrites();
// CopyWithinSystem as systems may do it, until CopySystemAsItIs: with a limit of 0 every copy is
// refused (kNoSystemCopy), as between files the system cannot copy; with a positive limit each
// call copies at most that many bytes, as a system may copy fewer than asked.
void LimitSystemCopies(std::int64_t most);
void CopySystemAsItIs();
// The next BeginReplace of a file that exists runs `hook` once right after opening the file,
// before it takes and checks it: what another program could do in that moment (replace the
// file, hold the new one).
void BeforeTakingNextReplaced(std::function<void()> hook);

}  // namespace JFLFile::platform
