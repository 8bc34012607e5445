// The rules for names and paths on POSIX systems, and the rest of the platform layer that is
// not about file handles.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Paths.h"
#include "Platform.h"
#include "Reporting.h"

namespace JFLFile {

namespace platform {

std::string SystemNameReason(std::string_view) {
    return "";  // any bytes but "/" and NUL make a name, and the common rules cover "/"
}

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

void LowerThreadPriority() {
    // On Linux a thread's nice value is its own.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
}

}  // namespace platform

std::string FileNameKey(std::string_view name) {
    return std::string(name);
}

std::string DefaultDescriptorPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/descriptor.txt";
}

}  // namespace JFLFile
