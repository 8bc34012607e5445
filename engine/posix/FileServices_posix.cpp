// The file services on POSIX: exclusive access is a non-blocking flock taken right after
// the open, and a file is emptied only once the lock is ours, so a file that someone else
// holds is never truncated.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileServices.h"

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
        err = errno == EWOULDBLOCK ? EACCES : errno;  // held elsewhere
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
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
            ::close(fd);
            return kNoHandle;
        }
        size = st.st_size;  // from the check above: a second fstat would cost as much again
    }
    return fd;
}

TOsHandle CreateTextFile(const std::string& path, int& err) {
    const int fd = OpenLocked(path, O_WRONLY | O_CREAT, err);
    if (fd < 0) return kNoHandle;
    if (!Empty(fd, err)) {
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
            err = errno == EWOULDBLOCK ? EACCES : errno;  // held elsewhere already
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
            err = errno == EWOULDBLOCK ? EACCES : errno;  // held elsewhere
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

bool RemoveFile(const std::string& path, int& err) {
    if (::unlink(path.c_str()) == 0) return true;
    err = errno;
    return false;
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
        const ssize_t put = ::pwrite(static_cast<int>(h), buf, allowed, offset);
        if (put >= 0) {
            if (put == 0) err = ENOSPC;
            return put;
        }
        if (errno == EINTR) continue;
        err = errno;
        return -1;
    }
}

void CloseHandle(TOsHandle h) {
    ::close(static_cast<int>(h));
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
    if (::mkdir(path.c_str(), 0777) != 0) RaiseInOutError(errno);
}

bool EnumerateDirectory(const std::string& path,
                        const std::function<void(const std::string&, bool)>& visit) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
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
    ::closedir(dir);
    return true;
}

}  // namespace JFLFile
