// Reading the files of a pack ahead of the packer.
#include "MemberReadAhead.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "JFLErrors.h"

namespace JFLFile {

TMemberReadAhead::TMemberReadAhead(const TStringList& paths) : paths_(&paths) {
    for (std::size_t i = 0; i < kBuffers; ++i) {
        storage_.push_back(std::make_unique<std::uint8_t[]>(kBufferSize));
        free_.push_back(storage_.back().get());
    }
    reader_ = std::thread([this] { ReadAll(); });
}

TMemberReadAhead::~TMemberReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    readerWakes_.notify_one();
    reader_.join();
}

bool TMemberReadAhead::PackerMayGo() const {
    if (notices_.empty()) return readerState_ == kFinished;  // then nothing more will come
    return notices_.size() >= kBatch || readerState_ != kReading;
}

bool TMemberReadAhead::ReaderMayGo() const {
    return stop_ || free_.size() >= kBatch || (packerWaiting_ && !free_.empty());
}

void TMemberReadAhead::WakeWhoMayGo() {
    if (packerWaiting_ && PackerMayGo()) packerWakes_.notify_one();
    if (readerState_ == kWaitingForBuffers && ReaderMayGo()) readerWakes_.notify_one();
}

// ---- The reader's side ----

void TMemberReadAhead::ReadAll() {
    struct TFinished {
        TMemberReadAhead* self;
        ~TFinished() {
            std::lock_guard lock(self->mutex_);
            std::move(self->pending_.begin(), self->pending_.end(),
                      std::back_inserter(self->notices_));
            self->readerState_ = kFinished;
            self->WakeWhoMayGo();
        }
    } finished{this};

    for (const std::string& path : *paths_) {
        int err = 0;
        std::int64_t size = 0;
        const TOsHandle handle = platform::OpenExclusive(path, TFileMode::OpenRead, size, err);
        if (handle == kNoHandle) {
            Post({.Kind = TNotice::kOpenFailed, .Error = err});
            continue;
        }
        // The file is read up to the size it had when opened, in pieces of a buffer each; its
        // opening is told with the first piece.
        TNotice notice{.Kind = TNotice::kOpened, .Size = size};
        std::int64_t done = 0;
        bool last = size == 0, told = false, failed = false;
        while (!last) {
            std::uint8_t* buffer = TakeBuffer();
            if (!buffer) break;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(kBufferSize, size - done));
            std::size_t got = 0;
            while (got < want) {
                const std::int64_t n = platform::ReadAt(handle, buffer + got, want - got,
                                                        done + static_cast<std::int64_t>(got), err);
                if (n < 0) failed = true;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            if (failed) {
                spare_.push_back(buffer);
                break;
            }
            done += static_cast<std::int64_t>(got);
            last = got < want || done == size;  // shorter now than when opened: its end
            notice.Buffer = buffer;
            notice.Length = got;
            notice.Last = last;
            Post(notice);
            told = true;
            notice = {.Kind = TNotice::kBytes};
        }
        platform::CloseHandle(handle);
        if (!last && !failed) return;  // told to stop
        if (!told) {  // an empty file, or one whose first read failed
            notice.Last = !failed;
            Post(notice);
        }
        if (failed) {
            Post({.Kind = TNotice::kReadFailed});
            return;  // the packer stops there
        }
    }
}

void TMemberReadAhead::Post(const TNotice& notice) {
    pending_.push_back(notice);
    if (pending_.size() >= kBatch) Publish();
}

void TMemberReadAhead::Publish() {
    std::lock_guard lock(mutex_);
    std::move(pending_.begin(), pending_.end(), std::back_inserter(notices_));
    pending_.clear();
    WakeWhoMayGo();
}

std::uint8_t* TMemberReadAhead::TakeBuffer() {
    if (spare_.empty()) {
        std::unique_lock lock(mutex_);
        // What is posted goes over first: the packer may be waiting for it, and its buffers.
        std::move(pending_.begin(), pending_.end(), std::back_inserter(notices_));
        pending_.clear();
        if (!ReaderMayGo()) {
            readerState_ = kWaitingForBuffers;
            WakeWhoMayGo();
            readerWakes_.wait(lock, [&] { return ReaderMayGo(); });
            readerState_ = kReading;
        }
        if (stop_) return nullptr;
        spare_.swap(free_);
        WakeWhoMayGo();
    }
    std::uint8_t* buffer = spare_.back();
    spare_.pop_back();
    return buffer;
}

// ---- The packer's side ----

TMemberReadAhead::TNotice TMemberReadAhead::Wait() {
    if (inbox_.empty()) {
        std::unique_lock lock(mutex_);
        std::move(returned_.begin(), returned_.end(), std::back_inserter(free_));
        returned_.clear();
        if (!PackerMayGo()) {
            packerWaiting_ = true;
            WakeWhoMayGo();
            packerWakes_.wait(lock, [&] { return PackerMayGo(); });
            packerWaiting_ = false;
        }
        inbox_.swap(notices_);
        WakeWhoMayGo();
    }
    if (inbox_.empty()) throw EReadError();  // the reader ended without telling the rest
    const TNotice notice = inbox_.front();
    inbox_.pop_front();
    return notice;
}

void TMemberReadAhead::TakePiece(const TNotice& notice) {
    buffer_ = notice.Buffer;
    data_ = notice.Buffer;
    have_ = notice.Length;
    at_ = 0;
    currentDone_ = notice.Last;
}

void TMemberReadAhead::GiveBack() {
    if (buffer_) {
        returned_.push_back(buffer_);
        if (returned_.size() >= kBatch) ReturnBuffers();
    }
    buffer_ = nullptr;
    data_ = nullptr;
    have_ = at_ = 0;
}

void TMemberReadAhead::ReturnBuffers() {
    std::lock_guard lock(mutex_);
    std::move(returned_.begin(), returned_.end(), std::back_inserter(free_));
    returned_.clear();
    WakeWhoMayGo();
}

std::int64_t TMemberReadAhead::OpenNext() {
    GiveBack();
    // Whatever the packer left of the file before is passed over.
    while (!currentDone_) {
        const TNotice rest = Wait();
        if (rest.Kind != TNotice::kBytes) throw EReadError();
        TakePiece(rest);
        GiveBack();
    }
    if (static_cast<std::size_t>(current_ + 1) >= paths_->size())
        throw EJFLError("No more files to pack");
    ++current_;
    const TNotice opened = Wait();
    if (opened.Kind == TNotice::kOpenFailed) throw EFOpenError(Path(), opened.Error);
    TakePiece(opened);
    return opened.Size;
}

std::size_t TMemberReadAhead::Read(void* dst, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t copied = 0;
    while (copied < n) {
        if (at_ == have_) {
            GiveBack();
            if (currentDone_) break;
            const TNotice next = Wait();
            if (next.Kind != TNotice::kBytes) {
                currentDone_ = true;
                throw EReadError();
            }
            TakePiece(next);
            continue;
        }
        const std::size_t take = std::min(n - copied, have_ - at_);
        std::memcpy(out + copied, data_ + at_, take);
        at_ += take;
        copied += take;
    }
    return copied;
}

}  // namespace JFLFile
