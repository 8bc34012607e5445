// A file replaced by a new version on POSIX: the new version written beside it under a name
// of its own, written out to the disk as it grows on a thread of its own, flushed, and renamed
// over the file only when whole, with the old file's owner, group and mode.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "Platform.h"
#include "ScopeExit.h"
#include "jfl/FileServices.h"

namespace JFLFile {

namespace platform {

namespace {

// The folder of a path and the name in it.
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return {".", path};
    return {cut == 0 ? "/" : path.substr(0, cut), path.substr(cut + 1)};
}

// A name for the new version that nobody would take for the file itself, and that no other
// replacement of the same file (in this process or another) can be using.
std::string NewVersionName(const std::string& name, int attempt) {
    static std::uint32_t serial = 0;
    const auto id = static_cast<std::uint32_t>(::getpid()) * 2654435761u + ++serial * 40503u +
                    static_cast<std::uint32_t>(attempt);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".kelvorn-new-%08x", id);
    return "." + name + suffix;
}

// Whether `entry` is a name NewVersionName gives for the file `name`, in any process.
bool IsNewVersionName(const char* entry, const std::string& name) {
    const std::string lead = "." + name + ".kelvorn-new-";
    const std::size_t length = std::strlen(entry);
    if (length != lead.size() + 8 || lead.compare(0, lead.size(), entry, lead.size()) != 0)
        return false;
    return std::all_of(entry + lead.size(), entry + length,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the new versions of the file `name` in `folder` that nobody holds: a killed process
// left them (between giving the new version its name and the rename, or anywhere where files
// cannot be unnamed). Every replacement takes the file itself before it makes a new version,
// and holds that from the moment it has a name, so one that the lock shows free is nobody's.
// (One exception: a replacement of a file that does not exist yet, on a file system without
// unnamed files, in the moment between creating its new version and locking it. It then fails
// at the rename, and the file is as it was: none.)
void RemoveLeftNewVersions(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const TScopeExit close([dir] { ::closedir(dir); });
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsNewVersionName(e->d_name, name)) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        // Removed only while the name still leads to the file found free.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            S_ISREG(held.st_mode) && ::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
}

// Gives the new version the replaced file's owner and group as far as this user may (root
// always; another user the group when a member of it). Returns what it could not give, as
// TReplacement::NotKept says.
std::string KeepOwnerAndGroup(int fresh, const struct stat& old) {
    struct stat now;
    if (::fstat(fresh, &now) != 0) return "";
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return "";
    if (::fchown(fresh, old.st_uid, old.st_gid) == 0) return "";
    const bool ownerKept = now.st_uid == old.st_uid;
    const bool groupKept =
        now.st_gid == old.st_gid || ::fchown(fresh, static_cast<uid_t>(-1), old.st_gid) == 0;
    if (ownerKept) return groupKept ? "" : "group";
    return groupKept ? "owner" : "owner and group";
}

// How often BeginReplace takes the file again when other replacements keep putting new ones in
// its place between its open and its lock, before it gives up as on a file held elsewhere.
constexpr int kTakeRounds = 64;

}  // namespace

// How much more of a new version is written before its writing out goes on, and before the
// disk is told to make what it took so far lasting.
constexpr std::int64_t kWriteOutStep = 8 * 1024 * 1024;
constexpr std::int64_t kFlushStep = 64 * 1024 * 1024;

// Writes a new version out as it grows, on a thread of its own: the command goes on packing or
// copying while the disk takes what it wrote, and the pages the thread submits are its work
// rather than the command's. The thread waits for each range to reach the disk before it takes
// the next, so the new version never holds much more than a step that is not written out. Every
// kFlushStep it also flushes the file, disk cache and all: a disk that keeps writes in a cache
// of its own (a virtual machine's, whose host holds them in its page cache) takes as long to
// flush as it has taken since its last flush, about 0.3 s for 500 MB here, which the flush
// before the rename would otherwise spend at the end. Started at the first step, so a small
// file costs no thread; where no thread can be started, each step is only requested.
struct TWriteOut {
    explicit TWriteOut(int fd) : Fd(fd) {}
    ~TWriteOut() { Finish(); }
    // Stops the thread after the range it is writing out; returns the first error that writing
    // out met (0 for none). The system reports a failed write of a file's pages once to each
    // open file, and the thread's calls take that report: the flush before the rename, on the
    // same open file, would not learn of it again.
    int Finish() {
        {
            const std::lock_guard lock(Lock);
            Stop = true;
        }
        Wake.notify_one();
        if (Thread.joinable()) Thread.join();
        return Error;
    }
    void Grown(std::int64_t written) {
        if (written - Posted < kWriteOutStep) return;
        if (!Thread.joinable() && !NoThread) {
            try {
                Thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                NoThread = true;
            }
        }
        if (NoThread) {
            // A request only, which takes no report of a failed write from the flush.
            if (::sync_file_range(Fd, Posted, written - Posted, SYNC_FILE_RANGE_WRITE) != 0 &&
                Error == 0)
                Error = errno;
        } else {
            const std::lock_guard lock(Lock);
            Target = written;
        }
        Posted = written;
        Wake.notify_one();
    }
    void Run() {
        std::int64_t done = 0, flushed = 0;
        std::unique_lock lock(Lock);
        for (;;) {
            Wake.wait(lock, [&] { return Stop || Target > done; });
            if (Stop) return;  // what is left is the flush's
            const std::int64_t to = Target;
            lock.unlock();
            int failed = 0;
            if (::sync_file_range(Fd, done, to - done,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                      SYNC_FILE_RANGE_WAIT_AFTER) != 0)
                failed = errno;
            if (failed == 0 && to - flushed >= kFlushStep) {
                if (::fdatasync(Fd) != 0) failed = errno;
                flushed = to;
            }
            done = to;
            lock.lock();
            if (failed != 0 && Error == 0) Error = failed;
        }
    }

    const int Fd;
    std::int64_t Posted = 0;  // the caller's: how far it has asked for
    bool NoThread = false;
    std::mutex Lock;
    std::condition_variable Wake;
    std::int64_t Target = 0;  // under Lock: how far the thread is to write out
    bool Stop = false;        // under Lock
    int Error = 0;            // under Lock while the thread runs
    std::thread Thread;
};

bool BeginReplace(const std::string& path, TReplacement& r, int& err) {
    r = TReplacement{};
    int target = -1;
    struct stat held {};
    for (int round = 0;; ++round) {
        // A path that is a link replaces the file the link names, as writing through it would.
        r.TargetPath = path;
        char resolved[PATH_MAX];
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            ::realpath(path.c_str(), resolved))
            r.TargetPath = resolved;

        target = ::open(r.TargetPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (target < 0) {
            if (errno != ENOENT) {
                err = errno;  // a folder, no access, a read-only file: as creating it fails
                return false;
            }
            break;
        }
        RunBeforeTakingHook();
        err = 0;
        if (::flock(target, LOCK_EX | LOCK_NB) != 0)
            err = errno;  // EWOULDBLOCK: held elsewhere
        else if (::fstat(target, &held) != 0)
            err = errno;
        else if (!S_ISREG(held.st_mode))
            err = EACCES;  // a pipe or a device is not replaced by a file
        if (err != 0) {
            ::close(target);
            return false;
        }
        // Between the open and the lock another replacement may have put its new version in
        // the file's place and let the old one go: what is held then has no name any more, and
        // a new version of it would overwrite that replacement's work. So the file the path
        // names now is opened and taken again, until the one held is the one named.
        struct stat named;
        if (::stat(r.TargetPath.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            break;
        ::close(target);
        target = -1;
        if (round + 1 == kTakeRounds) {
            err = EWOULDBLOCK;  // replaced again and again: as good as held elsewhere
            return false;
        }
    }
    if (target >= 0) {
        r.Target = target;
        r.TargetSize = held.st_size;
    }

    const auto [folder, name] = SplitFolder(r.TargetPath);
    RemoveLeftNewVersions(folder, name);
    // An unnamed file first: should the process die before it is linked in, nothing is left.
    int fresh = -1;
#ifdef O_TMPFILE
    fresh = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    if (fresh < 0) {  // a file system without unnamed files: a name no one mistakes for the file
        for (int attempt = 0; attempt < 16 && fresh < 0; ++attempt) {
            r.NewVersionPath = folder + "/" + NewVersionName(name, attempt);
            fresh = ::open(r.NewVersionPath.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fresh < 0 && errno != EEXIST) break;
        }
    }
    if (fresh < 0 || ::flock(fresh, LOCK_EX | LOCK_NB) != 0) {
        err = errno;
        if (fresh >= 0) {
            ::close(fresh);
            ::unlink(r.NewVersionPath.c_str());
        }
        r.NewVersionPath.clear();
        AbortReplace(r);
        return false;
    }
    // The replaced file's owner, group and permission bits; a new file has the usual ones. The
    // owner goes first: a change of owner clears the set-user and set-group bits.
    if (r.Target != kNoHandle) {
        r.NotKept = KeepOwnerAndGroup(fresh, held);
        ::fchmod(fresh, held.st_mode & 07777);
    }
    r.NewVersion = fresh;
    // The new version is flushed before it takes the name: it is written out as it grows, so
    // that little is left to wait for then.
    r.WriteOut = std::make_shared<TWriteOut>(fresh);
    return true;
}

bool CommitReplace(TReplacement& r, int& err) {
    const int fresh = static_cast<int>(r.NewVersion);
    if (r.WriteOut) {
        const int failed = r.WriteOut->Finish();
        r.WriteOut.reset();
        if (failed != 0) {
            err = failed;
            return false;
        }
    }
    // The data reaches the disk before the name does: after a power cut the name holds the old
    // file or the whole new one, on every file system and not only where the file system
    // orders the two itself (ext4 with its default options).
    if (::fdatasync(fresh) != 0) {
        err = errno;
        return false;
    }
    if (r.NewVersionPath.empty()) {
        // Linked in under a passing name, then renamed over the file in one step.
        const auto [folder, name] = SplitFolder(r.TargetPath);
        const std::string fdPath = "/proc/self/fd/" + std::to_string(fresh);
        for (int attempt = 0; attempt < 16 && r.NewVersionPath.empty(); ++attempt) {
            const std::string candidate = folder + "/" + NewVersionName(name, attempt);
            if (::linkat(fresh, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0 ||
                ::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, candidate.c_str(),
                         AT_SYMLINK_FOLLOW) == 0)
                r.NewVersionPath = candidate;
            else if (errno != EEXIST) {
                err = errno;
                return false;
            }
        }
        if (r.NewVersionPath.empty()) {
            err = EEXIST;
            return false;
        }
    }
    if (::rename(r.NewVersionPath.c_str(), r.TargetPath.c_str()) != 0) {
        err = errno;
        return false;
    }
    r.NewVersionPath.clear();  // it is the file now
    // Taken before the handle goes, so that it is the stamp of what was put in place.
    if (!VersionStampOf(fresh, r.Placed)) r.Placed = TVersionStamp{};
    ::close(fresh);
    r.NewVersion = kNoHandle;
    if (r.Target != kNoHandle) ::close(static_cast<int>(r.Target));
    r.Target = kNoHandle;
    return true;
}

void StartWritingOut(TReplacement& r, std::int64_t written) {
    if (r.WriteOut) r.WriteOut->Grown(written);
}

void LetGoOfReplaced(TReplacement& r, std::int64_t from, std::int64_t n) {
    // Advice only: the pages are clean (the file is not written), so they simply go.
    ::posix_fadvise(static_cast<int>(r.Target), from, n, POSIX_FADV_DONTNEED);
}

void AbortReplace(TReplacement& r) {
    r.WriteOut.reset();  // before the handle it writes out goes
    if (r.NewVersion != kNoHandle) ::close(static_cast<int>(r.NewVersion));
    if (!r.NewVersionPath.empty()) ::unlink(r.NewVersionPath.c_str());
    if (r.Target != kNoHandle) ::close(static_cast<int>(r.Target));
    r = TReplacement{};
}

}  // namespace platform

}  // namespace JFLFile
