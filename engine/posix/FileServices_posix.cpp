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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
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
