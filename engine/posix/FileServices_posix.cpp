// The file services on POSIX: exclusive access is a non-blocking flock taken right after
// the open, and a file is emptied only once the lock is ours, so a file that someone else
// holds is never truncated.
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
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "Platform.h"
#include "ScopeExit.h"
#include "jfl/FileServices.h"

namespace JFLFile {

namespace platform {

namespace {

int OpenLocked(const std::string& path, int flags, int& err) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno;  // EWOULDBLOCK: held elsewhere
        ::close(fd);
        return -1;
    }
    return fd;
}

// Empties a file that we hold; an empty file is left alone, which saves a metadata update
// per file when unpacking into a fresh directory.
bool Empty(int fd, int& err) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        err = errno;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
        return false;
    }
    if (st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        err = errno;
        return false;
    }
    return true;
}

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // search permission is enough
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Opens the folder that holds the last part of `name`, starting at `dir` and going down one
// folder at a time without following a link, so that no name can lead out of `dir`; `last`
// receives the last part. Empty and "." parts are passed over; ".." is refused.
int OpenFolderBelow(const std::string& dir, const std::string& name, std::string& last, int& err) {
    int at = ::open(dir.c_str(), kFolderFlags);
    if (at < 0) {
        err = errno;
        return -1;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = name.find('/', start);
        if (cut == std::string::npos) break;
        const std::string part = name.substr(start, cut - start);
        start = cut + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            err = EINVAL;
            ::close(at);
            return -1;
        }
        const int next = ::openat(at, part.c_str(), kFolderFlags | O_NOFOLLOW);
        if (next < 0) {
            err = errno;
            struct stat st;
            if (err == ENOTDIR && ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                err = ELOOP;  // a link to a folder: refused rather than followed
            ::close(at);
            return -1;
        }
        ::close(at);
        at = next;
    }
    last = name.substr(start);
    if (last.empty() || last == "." || last == "..") {
        err = last == ".." ? EINVAL : EISDIR;
        ::close(at);
        return -1;
    }
    return at;
}

// What stands in an output file's place and must be replaced rather than written through: a
// link, a pipe, a device or a socket, or a file that is also reachable under another name.
bool MustReplace(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return false;  // the open fails on it
    return !S_ISREG(st.st_mode) || st.st_nlink > 1;
}

}  // namespace

TOsHandle OpenExclusive(const std::string& path, TFileMode mode, std::int64_t& size, int& err) {
    size = 0;
    // Non-blocking, so that a FIFO among a directory's files cannot stall the open; only a
    // regular file is a file to read. The flag then stays: it changes nothing for reading a
    // regular file, and clearing it would be one more call per member.
    const int fd =
        OpenLocked(path, mode == TFileMode::Create ? O_RDWR | O_CREAT : O_RDONLY | O_NONBLOCK, err);
    if (fd < 0) return kNoHandle;
    if (mode == TFileMode::Create) {
        if (!Empty(fd, err)) {
            ::close(fd);
            return kNoHandle;
        }
    } else {
        struct stat st;
        err = 0;
        if (::fstat(fd, &st) != 0)
            err = errno;
        else if (!S_ISREG(st.st_mode))
            err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;  // only a regular file is read
        if (err != 0) {
            ::close(fd);
            return kNoHandle;
        }
        size = st.st_size;  // from the check above: a second fstat would cost as much again
    }
    return fd;
}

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

TOsHandle OpenAlreadyHeld(const std::string& path, std::int64_t& size, int& err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = fd < 0 ? errno : EACCES;
        if (fd >= 0) ::close(fd);
        return kNoHandle;
    }
    size = st.st_size;
    return fd;
}

namespace {

TFileStamp StampFrom(const struct stat& st) {
    TFileStamp stamp;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.File = static_cast<std::uint64_t>(st.st_ino);
    stamp.Size = static_cast<std::int64_t>(st.st_size);
    stamp.Modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace

namespace {

TVersionStamp VersionStampFrom(const struct stat& st) {
    TVersionStamp stamp;
    stamp.File = StampFrom(st);
    stamp.Changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace

bool VersionStampOf(TOsHandle h, TVersionStamp& stamp) {
    struct stat st;
    if (::fstat(static_cast<int>(h), &st) != 0) return false;
    stamp = VersionStampFrom(st);
    return true;
}

bool VersionStampAt(const std::string& path, TVersionStamp& stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp = VersionStampFrom(st);
    return true;
}

bool LinkOpenFile(TOsHandle h, const std::string& path, int& err) {
    const int fd = static_cast<int>(h);
    // By the handle, not by a path that may name another file by now; the second form is the
    // one a process without CAP_DAC_READ_SEARCH may use.
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    err = errno;
    return false;
}

std::string CanonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool StampOf(TOsHandle h, TFileStamp& stamp) {
    struct stat st;
    if (::fstat(static_cast<int>(h), &st) != 0) return false;
    stamp = StampFrom(st);
    return true;
}

bool StampAt(const std::string& path, TFileStamp& stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp = StampFrom(st);
    return true;
}

std::int64_t FileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

TOsHandle CreateTextFile(const std::string& path, int& err) {
    // Non-blocking, so that a FIFO with no reader fails the open instead of stalling it; the
    // writes then block as usual.
    const int fd = OpenLocked(path, O_WRONLY | O_CREAT | O_NONBLOCK, err);
    if (fd < 0) return kNoHandle;
    const int flags = ::fcntl(fd, F_GETFL);
    if (!Empty(fd, err) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        if (err == 0) err = errno;
        ::close(fd);
        return kNoHandle;
    }
    return fd;
}

TOsHandle CreateExclusiveBelow(const std::string& dir, const std::string& name, int& err) {
    // Most names are a plain file name that is new in its folder: created outright with
    // O_EXCL, which follows no link and fails on whatever is in the place, the file needs none
    // of the checks below. Two calls instead of nine, which is most of the cost of unpacking
    // a small member. Anything else (the place taken, a folder in the name, an error) goes
    // the careful way, which also finds the error to report.
    if (!dir.empty() && !name.empty() && name != "." && name != ".." &&
        name.find('/') == std::string::npos) {
        const std::string path = dir + '/' + name;
        const int fresh =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fresh >= 0) {
            if (::flock(fresh, LOCK_EX | LOCK_NB) == 0) return fresh;
            err = errno;  // EWOULDBLOCK: held elsewhere already
            ::close(fresh);
            return kNoHandle;
        }
    }
    std::string last;
    const int folder = OpenFolderBelow(dir, name, last, err);
    if (folder < 0) return kNoHandle;
    int fd = -1;
    // Someone may swap a link into the place between the look and the open; a few rounds of
    // replacing it settle that, and a place that keeps changing fails.
    for (int round = 0; round < 4 && fd < 0; ++round) {
        struct stat st;
        if (::fstatat(folder, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && MustReplace(st) &&
            ::unlinkat(folder, last.c_str(), 0) != 0 && errno != ENOENT) {
            err = errno;
            break;
        }
        // Non-blocking, so that a pipe put in the place meanwhile cannot stall the open.
        const int f = ::openat(folder, last.c_str(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (f < 0) {
            err = errno;
            if (err == ELOOP) continue;
            break;
        }
        if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            err = errno;  // EWOULDBLOCK: held elsewhere
            ::close(f);
            break;
        }
        if (::fstat(f, &st) != 0 || MustReplace(st)) {
            err = ELOOP;
            ::close(f);
            continue;
        }
        if (!Empty(f, err)) {
            ::close(f);
            break;
        }
        const int flags = ::fcntl(f, F_GETFL);
        if (flags < 0 || ::fcntl(f, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            err = errno;
            ::close(f);
            break;
        }
        fd = f;
    }
    ::close(folder);
    return fd < 0 ? kNoHandle : fd;
}

bool DeleteBelow(const std::string& dir, const std::string& name, int& err) {
    std::string last;
    const int folder = OpenFolderBelow(dir, name, last, err);
    if (folder < 0) return false;
    const bool deleted = ::unlinkat(folder, last.c_str(), 0) == 0;
    if (!deleted) err = errno;
    ::close(folder);
    return deleted;
}

std::string NameRefusalText(int err) {
    switch (err) {
        case ENOENT:
            return "a folder of its path does not exist";
        case ENOTDIR:
            return "a part of its path is not a folder";
        case ELOOP:
            return "its path leads through a symbolic link";
        case EISDIR:
            return "a folder of that name is in the way";
        case ENAMETOOLONG:
            return "the name is too long for the file system";
        case EINVAL:
        case EILSEQ:
            return "the file system does not take the name";
        default:
            return "";
    }
}

std::int64_t ReadAt(TOsHandle h, void* buf, std::size_t n, std::int64_t offset, int& err) {
    for (;;) {
        const ssize_t got = ::pread(static_cast<int>(h), buf, n, offset);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        err = errno;
        return -1;
    }
}

std::int64_t WriteAt(TOsHandle h, const void* buf, std::size_t n, std::int64_t offset, int& err) {
    const std::size_t allowed = WritableBytes(n);
    if (allowed == 0 && n > 0) {
        err = ENOSPC;
        return -1;
    }
    for (;;) {
        ssize_t put = ::pwrite(static_cast<int>(h), buf, allowed, offset);
        // A pipe, a FIFO or a terminal has no positions: its bytes go out in order.
        if (put < 0 && errno == ESPIPE) put = ::write(static_cast<int>(h), buf, allowed);
        if (put >= 0) {
            if (put == 0) err = ENOSPC;
            return put;
        }
        if (errno == EINTR) continue;
        err = errno;
        return -1;
    }
}

std::int64_t CopyWithinSystem(TOsHandle from, std::int64_t fromOffset, TOsHandle to,
                              std::int64_t toOffset, std::size_t n, int& err) {
    const std::size_t asked = SystemCopyBytes(n);
    if (asked == 0 && n > 0) return kNoSystemCopy;
    const std::size_t allowed = WritableBytes(asked);
    if (allowed == 0 && n > 0) {
        err = ENOSPC;
        return -1;
    }
    for (;;) {
        off_t in = static_cast<off_t>(fromOffset), out = static_cast<off_t>(toOffset);
        const ssize_t put =
            ::copy_file_range(static_cast<int>(from), &in, static_cast<int>(to), &out, allowed, 0);
        if (put >= 0) return put;
        if (errno == EINTR) continue;
        // No such copy between these files here (another file system, an older kernel, a
        // special file): the caller's buffer does it.
        if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
            return kNoSystemCopy;
        err = errno;
        return -1;
    }
}

void CloseHandle(TOsHandle h) {
    ::close(static_cast<int>(h));
}

bool IsHeldElsewhere(int err) {
    return err == EWOULDBLOCK || err == EAGAIN;  // a lock that flock could not take
}

bool IsNotFound(int err) {
    return err == ENOENT || err == ENOTDIR;
}

std::string SystemErrorText(int err) {
    return std::strerror(err);
}

std::string InOutErrorText(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return kInvalidFilename;
        case EACCES:
        case EPERM:
        case EEXIST:
        case EISDIR:
        case EROFS:
        case EWOULDBLOCK:
            return kAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDiskFull;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        default:
            return UnknownRunTimeErrorText(err);
    }
}

}  // namespace platform

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CreateDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) RaiseInOutError(errno, path);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool RemoveTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // removes links, follows none
    return !ec;
}

bool CanListDirectory(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir) ::closedir(dir);
    return dir != nullptr;
}

bool EnumerateDirectory(const std::string& path,
                        const std::function<void(const std::string&, bool)>& visit) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    const TScopeExit close([dir] { ::closedir(dir); });  // also when the visitor throws
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;  // a link counts as what it leads to
            isDir = ::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        visit(name, isDir);
    }
    return true;
}

bool EnumerateFolder(const std::string& path,
                     const std::function<void(const std::string&, TFolderEntry)>& visit, int& err) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        err = errno;
        return false;
    }
    const TScopeExit close([dir] { ::closedir(dir); });  // also when the visitor throws
    const int dfd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            // A folder that fails half way through is one whose listing cannot be trusted.
            if (errno != 0) {
                err = errno;
                return false;
            }
            return true;
        }
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        TFolderEntry kind = TFolderEntry::Other;
        if (e->d_type == DT_REG) {
            kind = TFolderEntry::File;
        } else if (e->d_type == DT_DIR) {
            kind = TFolderEntry::Folder;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                const bool link = S_ISLNK(st.st_mode);
                if (link && ::fstatat(dfd, e->d_name, &st, 0) != 0)
                    kind = TFolderEntry::Other;  // leads nowhere
                else if (S_ISDIR(st.st_mode))
                    kind = link ? TFolderEntry::LinkToFolder : TFolderEntry::Folder;
                else if (S_ISREG(st.st_mode))
                    kind = TFolderEntry::File;
            }
        }
        visit(name, kind);
    }
}

}  // namespace JFLFile
