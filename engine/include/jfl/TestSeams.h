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
// The next BeginReplace of a file that exists runs `hook` once right after opening the file,
// before it takes and checks it: what another program could do in that moment (replace the
// file, hold the new one).
void BeforeTakingNextReplaced(std::function<void()> hook);

}  // namespace JFLFile::platform
