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

}  // namespace

TOsHandle OpenExclusive(const std::string& path, TFileMode mode, int& err) {
    const int fd = OpenLocked(path, mode == TFileMode::Create ? O_RDWR | O_CREAT : O_RDONLY, err);
    if (fd < 0) return kNoHandle;
    if (mode == TFileMode::Create) {
        if (!Empty(fd, err)) {
            ::close(fd);
            return kNoHandle;
        }
    } else {
        struct stat st;
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a directory is not a file
            err = EISDIR;
            ::close(fd);
            return kNoHandle;
        }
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
    for (;;) {
        const ssize_t put = ::pwrite(static_cast<int>(h), buf, n, offset);
        if (put >= 0) {
            if (put == 0) err = ENOSPC;
            return put;
        }
        if (errno == EINTR) continue;
        err = errno;
        return -1;
    }
}

std::int64_t FileSize(TOsHandle h) {
    struct stat st;
    if (::fstat(static_cast<int>(h), &st) != 0) return 0;
    return st.st_size;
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
