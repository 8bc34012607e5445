// The portable half of the file services: buffering, the buffer pool and the text file.
#include "jfl/FileServices.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform.h"
#include "ScopeExit.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {
thread_local const TJFLCancellation* threadCancellation = nullptr;
}  // namespace

const TJFLCancellation* detail::ThreadCancellation() {
    return threadCancellation;
}

void detail::SetThreadCancellation(const TJFLCancellation* cancellation) {
    threadCancellation = cancellation;
}

namespace {

// Streams come and go once per member; reusing their buffers keeps a pack or unpack of
// thousands of files from faulting in fresh pages for every one.
// Streams may live on several threads (archives open on each), so the pool takes a lock.
class TBufferPool {
  public:
    std::uint8_t* Acquire() {
        const std::lock_guard lock(lock_);
        if (free_.empty()) return new std::uint8_t[TFileStream::kBufferSize];
        std::uint8_t* b = free_.back().release();
        free_.pop_back();
        return b;
    }
    void Release(std::uint8_t* b) {
        const std::lock_guard lock(lock_);
        if (free_.size() < kKept)
            free_.emplace_back(b);
        else
            delete[] b;
    }

  private:
    static constexpr std::size_t kKept = 4;
    std::mutex lock_;
    std::vector<std::unique_ptr<std::uint8_t[]>> free_;
};

TBufferPool& Pool() {
    static TBufferPool pool;
    return pool;
}

constexpr std::size_t kTextBufferSize = 64 * 1024;

// A stream's buffer goes to the system in pieces of this size. The page cache takes a larger
// write in large folios, and on a virtual machine that hands free memory back to its host,
// large folios come from memory the host has to fault back in: writing a 500 MB archive took
// up to four times the system time with one call per 256 KiB. Memory for pieces of this size
// is at hand, and the extra calls cost little.
constexpr std::size_t kWritePiece = 64 * 1024;

// A copy within the system goes in pieces of this size, so that a long one still comes back
// to the stream now and then (for an interrupt, and to start writing out what it copied).
constexpr std::int64_t kCopyPiece = 16 * 1024 * 1024;

}  // namespace

[[noreturn]] void RaiseInOutError(int err, const std::string& path) {
    throw EInOutError(platform::InOutErrorText(err), err, path);
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path), fileMode_(mode) {
    if (mode == TFileMode::CreateNoFollow) {  // only the last part of the path is the name
        const std::size_t cut = path.find_last_of(PathDelim);
        dir_ = cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
        name_ = cut == std::string::npos ? path : path.substr(cut + 1);
    }
    Open();
}

TFileStream::TFileStream(const std::string& dir, const std::string& name, TFileMode mode)
    : path_(JoinPath(dir, name)), fileMode_(mode) {
    if (mode == TFileMode::CreateNoFollow) {
        dir_ = dir;
        name_ = name;
    }
    Open();
}

TFileStream::TFileStream(TOsHandle borrowed, const std::string& path, std::int64_t size)
    : path_(path),
      fileMode_(TFileMode::OpenRead),
      handle_(borrowed),
      fileSize_(size),
      borrowed_(true) {
    buf_ = Pool().Acquire();
}

void TFileStream::Open() {
    int err = 0;
    fileSize_ = 0;  // a created file starts empty
    if (fileMode_ == TFileMode::Replace) {
        auto replacement = std::make_unique<platform::TReplacement>();
        if (!platform::BeginReplace(path_, *replacement, err)) throw EFCreateError(path_, err);
        handle_ = replacement->NewVersion;
        replacement_ = std::move(replacement);
        buf_ = Pool().Acquire();
        return;
    }
    handle_ = fileMode_ == TFileMode::CreateNoFollow
                  ? platform::CreateExclusiveBelow(dir_, name_, err)
                  : platform::OpenExclusive(path_, fileMode_, fileSize_, err);
    if (handle_ == kNoHandle) {
        if (fileMode_ == TFileMode::OpenRead) throw EFOpenError(path_, err);
        throw EFCreateError(path_, err);
    }
    buf_ = Pool().Acquire();
}

TFileStream::~TFileStream() {
    if (replacement_) {
        Discard();  // only Close() puts a new version in place
        return;
    }
    try {
        Close();
    } catch (const EJFLError&) {
        // Destruction during unwinding: the error that unwinds is the one to report.
    }
}

std::int64_t TFileStream::Size() const {
    if (mode_ == kWriting)
        return std::max(fileSize_, bufStart_ + static_cast<std::int64_t>(bufLen_));
    return fileSize_;
}

std::size_t TFileStream::Read(void* dst, std::size_t n) {
    if (mode_ == kWriting) Flush();
    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ < 0) break;  // nothing lies before the start of a file
        if (mode_ == kReading && pos_ >= bufStart_ &&
            pos_ < bufStart_ + static_cast<std::int64_t>(bufLen_)) {
            const std::size_t at = static_cast<std::size_t>(pos_ - bufStart_);
            const std::size_t take = std::min(n - done, bufLen_ - at);
            std::memcpy(out + done, buf_ + at, take);
            done += take;
            pos_ += static_cast<std::int64_t>(take);
            continue;
        }
        if (pos_ >= fileSize_) break;
        ThrowIfInterrupted();
        int err = 0;
        if (n - done >= kBufferSize) {  // large reads go straight to the caller
            const std::int64_t got = platform::ReadAt(handle_, out + done, n - done, pos_, err);
            if (got < 0) throw EReadError(path_, err);
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
            pos_ += got;
            continue;
        }
        const std::int64_t got = platform::ReadAt(handle_, buf_, kBufferSize, pos_, err);
        if (got < 0) throw EReadError(path_, err);
        mode_ = kReading;
        bufStart_ = pos_;
        bufLen_ = static_cast<std::size_t>(got);
        if (got == 0) break;
    }
    return done;
}

void TFileStream::WriteSlow(const void* data, std::size_t n) {
    if (handle_ == kNoHandle) throw EWriteError(path_);
    if (mode_ == kReading) {
        mode_ = kIdle;
        bufLen_ = 0;
    }
    if (mode_ == kWriting && pos_ != bufStart_ + static_cast<std::int64_t>(bufLen_)) Flush();
    if (mode_ != kWriting) {
        mode_ = kWriting;
        bufStart_ = pos_;
        bufLen_ = 0;
    }
    const auto* in = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        if (bufLen_ == kBufferSize) Flush(), mode_ = kWriting, bufStart_ = pos_, bufLen_ = 0;
        const std::size_t take = std::min(n, kBufferSize - bufLen_);
        std::memcpy(buf_ + bufLen_, in, take);
        bufLen_ += take;
        in += take;
        n -= take;
        pos_ += static_cast<std::int64_t>(take);
    }
}

void TFileStream::Flush() {
    if (mode_ != kWriting) return;
    ThrowIfInterrupted();
    const std::size_t len = bufLen_;
    const std::int64_t start = bufStart_;
    mode_ = kIdle;  // a failed flush is reported once, not again at close
    bufLen_ = 0;
    std::size_t done = 0;
    while (done < len) {
        if (start + static_cast<std::int64_t>(done) < 0) throw EWriteError(path_);
        int err = 0;
        const std::int64_t put =
            platform::WriteAt(handle_, buf_ + done, std::min(len - done, kWritePiece),
                              start + static_cast<std::int64_t>(done), err);
        if (put <= 0) throw EWriteError(path_, err);
        done += static_cast<std::size_t>(put);
    }
    fileSize_ = std::max(fileSize_, start + static_cast<std::int64_t>(len));
    if (replacement_) platform::StartWritingOut(*replacement_, fileSize_);
}

void TFileStream::CopyFrom(TFileStream& source, std::int64_t from, std::int64_t n) {
    if (handle_ == kNoHandle || source.handle_ == kNoHandle) throw EWriteError(path_);
    Flush();  // what is pending goes first; the copy then goes straight to the file
    mode_ = kIdle;
    bufLen_ = 0;
    bool withinSystem = true;
    while (n > 0) {
        ThrowIfInterrupted();
        int err = 0;
        std::int64_t got = platform::kNoSystemCopy;
        if (withinSystem) {
            got = platform::CopyWithinSystem(
                source.handle_, from, handle_, pos_,
                static_cast<std::size_t>(std::min<std::int64_t>(n, kCopyPiece)), err);
            if (got == platform::kNoSystemCopy) withinSystem = false;
            if (got == 0) throw EReadError(source.path_);  // the source ends before the range
            if (got < 0 && withinSystem) throw EWriteError(path_, err);
        }
        if (!withinSystem) {  // through the buffer
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(n, kBufferSize));
            got = platform::ReadAt(source.handle_, buf_, want, from, err);
            if (got <= 0) throw EReadError(source.path_, err);
            for (std::int64_t done = 0; done < got;) {
                const std::int64_t put = platform::WriteAt(
                    handle_, buf_ + done,
                    std::min(static_cast<std::size_t>(got - done), kWritePiece), pos_ + done, err);
                if (put <= 0) throw EWriteError(path_, err);
                done += put;
            }
        }
        pos_ += got;
        fileSize_ = std::max(fileSize_, pos_);
        if (replacement_) platform::StartWritingOut(*replacement_, fileSize_);
        if (replacement_ && source.handle_ == replacement_->Target)
            platform::LetGoOfReplaced(*replacement_, from, got);
        from += got;
        n -= got;
    }
}

bool TFileStream::Stamp(platform::TFileStamp& stamp) const {
    return handle_ != kNoHandle && platform::StampOf(handle_, stamp);
}

bool TFileStream::VersionStamp(platform::TVersionStamp& stamp) const {
    return handle_ != kNoHandle && platform::VersionStampOf(handle_, stamp);
}

bool TFileStream::Placed(platform::TVersionStamp& stamp) const {
    if (placed_.File.Size < 0) return false;
    stamp = placed_;
    return true;
}

bool TFileStream::LinkAs(const std::string& path, int& err) const {
    if (handle_ == kNoHandle) {
        err = 0;
        return false;
    }
    return platform::LinkOpenFile(handle_, path, err);
}

TFileStream* TFileStream::Original() {
    if (!replacement_ || replacement_->Target == kNoHandle) return nullptr;
    if (!original_)
        original_.reset(new TFileStream(replacement_->Target, path_, replacement_->TargetSize));
    return original_.get();
}

const std::string& TFileStream::NewVersionPath() const {
    static const std::string kNone;
    return replacement_ ? replacement_->NewVersionPath : kNone;
}

const std::string& TFileStream::OwnerOrGroupNotKept() const {
    static const std::string kNone;
    return replacement_ ? replacement_->NotKept : kNone;
}

void TFileStream::Release() {
    original_.reset();
    if (replacement_)
        platform::AbortReplace(*replacement_);  // its handles, the new version's among them
    else if (!borrowed_)
        platform::CloseHandle(handle_);
    replacement_.reset();
    handle_ = kNoHandle;
    Pool().Release(buf_);
    buf_ = nullptr;
    mode_ = kIdle;
    bufLen_ = 0;
}

void TFileStream::Close() {
    if (handle_ == kNoHandle) return;
    const TScopeExit release([this] { Release(); });
    Flush();
    if (replacement_) {
        original_.reset();
        int err = 0;
        if (!platform::CommitReplace(*replacement_, err)) throw EWriteError(path_, err);
        placed_ = replacement_->Placed;
    }
}

void TFileStream::Discard() {
    if (handle_ != kNoHandle) Release();
    if (fileMode_ != TFileMode::CreateNoFollow || name_.empty()) return;
    int err = 0;
    platform::DeleteBelow(dir_, name_, err);  // what cannot be removed is at worst left over
    name_.clear();
}

// ---- TTextFile ----

TTextFile::TTextFile(const std::string& path) : path_(path) {
    int err = 0;
    handle_ = platform::CreateTextFile(path, err);
    if (handle_ == kNoHandle) RaiseInOutError(err, path);
    buf_.reserve(kTextBufferSize);
}

TTextFile::~TTextFile() {
    if (handle_ != kNoHandle) platform::CloseHandle(handle_);
}

void TTextFile::WriteLine(std::string_view line) {
    Put(line);
    Put("\r\n");
}

void TTextFile::Put(std::string_view bytes) {
    if (buf_.size() + bytes.size() > kTextBufferSize) Flush();
    buf_.append(bytes);
}

void TTextFile::Flush() {
    std::size_t done = 0;
    while (done < buf_.size()) {
        int err = 0;
        const std::int64_t put =
            platform::WriteAt(handle_, buf_.data() + done, buf_.size() - done, flushed_, err);
        if (put <= 0) {
            buf_.clear();
            // A write that stores nothing is a full disk; a failed one says why it failed (a
            // reader that went away is no full disk).
            throw EInOutError(put == 0 ? kDiskFull : platform::InOutErrorText(err), err, path_);
        }
        done += static_cast<std::size_t>(put);
        flushed_ += put;
    }
    buf_.clear();
}

void TTextFile::Close() {
    if (handle_ == kNoHandle) return;
    const TScopeExit release([this] {
        platform::CloseHandle(handle_);
        handle_ = kNoHandle;
    });
    Flush();
}

}  // namespace JFLFile
