// The rules for names and paths on POSIX systems, and the rest of the platform layer that is
// not about file handles.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "Platform.h"
#include "jfl/Paths.h"
#include "jfl/Reporting.h"

namespace JFLFile {

namespace platform {

std::string SystemNameReason(std::string_view) {
    return "";  // any bytes but "/" and NUL make a name, and the common rules cover "/"
}

bool TerminalTakesUtf8() {
    return true;
}

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

void LowerThreadPriority() {
    // On Linux a thread's nice value is its own.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
}

namespace {

std::atomic<int> interruptRequest{0};
static_assert(std::atomic<int>::is_always_lock_free, "touched from a signal handler");
int noticePipe[2] = {-1, -1};  // its read end becomes readable at the first request

void OnInterrupt(int signal) {
    if (interruptRequest.exchange(signal) != 0) {
        // Asked twice: the process ends as the signal ends it by default.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const char byte = 1;
    if (noticePipe[1] >= 0) {
        [[maybe_unused]] const auto written = ::write(noticePipe[1], &byte, 1);
    }
}

}  // namespace

void CatchInterrupts() {
    if (noticePipe[0] < 0 && ::pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        noticePipe[0] = noticePipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int InterruptRequest() {
    return interruptRequest.load(std::memory_order_relaxed);
}

TOsHandle InterruptNotice() {
    return noticePipe[0] >= 0 ? noticePipe[0] : kNoHandle;
}

}  // namespace platform

std::string FileNameKey(std::string_view name) {
    return std::string(name);
}

namespace {

// The temporary directory, where the Windows defaults' "c:\temp" and "D:\temp" go here.
std::string TemporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace

std::string platform::TemporaryFolder() {
    return TemporaryDirectory();
}

std::string platform::StateFolder() {
    // A relative $XDG_STATE_HOME is to be ignored, as the XDG base directories say.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/kelvorn";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    return std::string(home) + "/.local/state/kelvorn";
}

std::uint64_t platform::ProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

std::string platform::UserTag() {
    return std::to_string(::getuid());
}

std::string DefaultDescriptorPath() {
    return TemporaryDirectory() + "/descriptor.txt";
}

std::string DefaultWorkFolder() {
    return TemporaryDirectory() + "/2/fron1";
}

}  // namespace JFLFile
