// Reading the files of a pack ahead of the packer.
#include "MemberReadAhead.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include "CodePages.h"
#include "Platform.h"
#include "ScopeExit.h"
#include "jfl/JFLErrors.h"

namespace JFLFile {

namespace {

template <typename From, typename To>
void MoveAll(From& from, To& to) {
    std::move(from.begin(), from.end(), std::back_inserter(to));
    from.clear();
}

}  // namespace

TMemberReadAhead::TMemberReadAhead(const TStringList& paths) : paths_(&paths) {
    for (TLane& lane : lanes_)
        for (std::size_t i = 0; i < kBuffersPerReader; ++i) {
            lane.Storage.push_back(std::make_unique<std::uint8_t[]>(kBufferSize));
            lane.Free.push_back(lane.Storage.back().get());
        }
    try {
        // The paths are the caller's: read them as its thread reads paths (UTF-8 text or not).
        const bool utf8Paths = platform::Utf8Paths();
        for (std::size_t r = 0; r < kReaders; ++r)
            lanes_[r].Thread = std::thread([this, r, utf8Paths] {
                platform::SetUtf8Paths(utf8Paths);
                ReadAll(lanes_[r], r);
            });
    } catch (...) {
        StopReaders();  // those already started
        throw;
    }
}

TMemberReadAhead::~TMemberReadAhead() {
    StopReaders();
}

void TMemberReadAhead::StopReaders() {
    for (TLane& lane : lanes_) {
        {
            std::lock_guard lock(lane.Mutex);
            lane.Stop = true;
        }
        lane.ReaderWakes.notify_one();
    }
    for (TLane& lane : lanes_)
        if (lane.Thread.joinable()) lane.Thread.join();
}

bool TMemberReadAhead::TLane::PackerMayGo() const {
    if (Notices.empty()) return ReaderState == kFinished;  // then nothing more will come
    return Notices.size() >= kNoticeBatch || ReaderState != kReading;
}

bool TMemberReadAhead::TLane::ReaderMayGo() const {
    return Stop || Free.size() >= kBufferBatch || (PackerWaiting && !Free.empty());
}

void TMemberReadAhead::TLane::WakeWhoMayGo() {
    if (PackerWaiting && PackerMayGo()) PackerWakes.notify_one();
    if (ReaderState == kWaitingForBuffers && ReaderMayGo()) ReaderWakes.notify_one();
}

// ---- The readers' side ----

void TMemberReadAhead::ReadAll(TLane& lane, std::size_t first) {
    const TScopeExit finished([&lane] {
        std::lock_guard lock(lane.Mutex);
        MoveAll(lane.Pending, lane.Notices);
        lane.ReaderState = TLane::kFinished;
        lane.WakeWhoMayGo();
    });
    // A reader gives way to the packer when both want a processor: with big files the packer
    // is the slower side, and two readers beside it on two processors slow it by a fifth. With
    // small files the packer mostly waits, and the readers have the processors.
    platform::LowerThreadPriority();

    for (std::size_t i = first; i < paths_->size(); i += kReaders) {
        int err = 0;
        std::int64_t size = 0;
        const TOsHandle handle = Open(lane, i, size, err);
        if (handle == kNoHandle) {
            Post(lane, {.Kind = TNotice::kOpenFailed, .Error = err});
            continue;
        }
        // The file is read up to the size it had when opened, in pieces of a buffer each; its
        // opening is told with the first piece.
        TNotice notice{.Kind = TNotice::kOpened, .Size = size};
        std::int64_t done = 0;
        bool last = size == 0, told = false, failed = false;
        while (!last) {
            std::size_t room = 0;
            std::uint8_t* piece = Room(lane, size - done, room);
            if (!piece) break;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(room, size - done));
            std::size_t got = 0;
            while (got < want) {
                const std::int64_t n = platform::ReadAt(handle, piece + got, want - got,
                                                        done + static_cast<std::int64_t>(got), err);
                if (n < 0) failed = true;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            if (failed) break;
            lane.Filled += got;
            done += static_cast<std::int64_t>(got);
            last = got < want || done == size;  // shorter now than when opened: its end
            notice.Bytes = piece;
            notice.Length = got;
            notice.Last = last;
            Post(lane, notice);
            told = true;
            notice = {.Kind = TNotice::kBytes};
        }
        platform::CloseHandle(handle);
        lane.Holding.store(-1);
        if (!last && !failed) return;  // told to stop
        if (!told) {                   // an empty file, or one whose first read failed
            notice.Last = !failed;
            Post(lane, notice);
        }
        if (failed) {
            Post(lane, {.Kind = TNotice::kReadFailed});
            return;  // the packer stops there
        }
    }
}

TOsHandle TMemberReadAhead::Open(TLane& lane, std::size_t i, std::int64_t& size, int& err) {
    const std::string& path = (*paths_)[i];
    const TLane& other = lanes_[(i + 1) % kReaders];
    for (;;) {
        TOsHandle handle = platform::OpenExclusive(path, TFileMode::OpenRead, size, err);
        if (handle == kNoHandle && platform::IsHeldElsewhere(err)) {
            const std::int64_t j = other.Holding.load();
            if (j < 0 || !platform::SameFile(path, (*paths_)[static_cast<std::size_t>(j)]))
                return kNoHandle;  // another program holds it
            if (j > static_cast<std::int64_t>(i)) {
                // The other reader holds it until the packer is past this file: read it
                // through that hold.
                handle = platform::OpenAlreadyHeld(path, size, err);
            } else {
                // The packer takes the other's file first, and the other lets it go once read.
                {
                    std::lock_guard lock(lane.Mutex);
                    if (lane.Stop) return kNoHandle;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
        }
        if (handle != kNoHandle) lane.Holding.store(static_cast<std::int64_t>(i));
        return handle;
    }
}

void TMemberReadAhead::Post(TLane& lane, const TNotice& notice) {
    lane.Pending.push_back(notice);
    if (lane.Pending.size() >= kNoticeBatch) Publish(lane);
}

std::uint8_t* TMemberReadAhead::Room(TLane& lane, std::int64_t left, std::size_t& room) {
    const std::size_t enough =
        static_cast<std::size_t>(std::min<std::int64_t>(left, kSmallestPiece));
    if (!lane.Filling || kBufferSize - lane.Filled < enough) {
        if (lane.Filling) Post(lane, {.Kind = TNotice::kBufferDone, .Buffer = lane.Filling});
        lane.Filling = TakeBuffer(lane);
        lane.Filled = 0;
        if (!lane.Filling) return nullptr;
    }
    room = kBufferSize - lane.Filled;
    return lane.Filling + lane.Filled;
}

void TMemberReadAhead::Publish(TLane& lane) {
    std::lock_guard lock(lane.Mutex);
    MoveAll(lane.Pending, lane.Notices);
    lane.WakeWhoMayGo();
}

std::uint8_t* TMemberReadAhead::TakeBuffer(TLane& lane) {
    if (lane.Spare.empty()) {
        std::unique_lock lock(lane.Mutex);
        // What is posted goes over first: the packer may be waiting for it, and its buffers.
        MoveAll(lane.Pending, lane.Notices);
        if (!lane.ReaderMayGo()) {
            lane.ReaderState = TLane::kWaitingForBuffers;
            lane.WakeWhoMayGo();
            lane.ReaderWakes.wait(lock, [&] { return lane.ReaderMayGo(); });
            lane.ReaderState = TLane::kReading;
        }
        if (lane.Stop) return nullptr;
        lane.Spare.swap(lane.Free);
        lane.WakeWhoMayGo();
    }
    std::uint8_t* buffer = lane.Spare.back();
    lane.Spare.pop_back();
    return buffer;
}

// ---- The packer's side ----

TMemberReadAhead::TNotice TMemberReadAhead::Wait() {
    TLane& lane = CurrentLane();
    for (;;) {
        if (lane.Inbox.empty()) {
            std::unique_lock lock(lane.Mutex);
            MoveAll(lane.Returned, lane.Free);
            if (!lane.PackerMayGo()) {
                lane.PackerWaiting = true;
                lane.WakeWhoMayGo();
                lane.PackerWakes.wait(lock, [&] { return lane.PackerMayGo(); });
                lane.PackerWaiting = false;
            }
            lane.Inbox.swap(lane.Notices);
            lane.WakeWhoMayGo();
        }
        if (lane.Inbox.empty()) throw EReadError();  // the reader ended without telling the rest
        const TNotice notice = lane.Inbox.front();
        lane.Inbox.pop_front();
        if (notice.Kind != TNotice::kBufferDone) return notice;
        // Every piece in it was taken before this notice, and none is at hand: the packer
        // waits only once done with the piece at hand.
        lane.Returned.push_back(notice.Buffer);
        if (lane.Returned.size() >= kBufferBatch) ReturnBuffers(lane);
    }
}

void TMemberReadAhead::TakePiece(const TNotice& notice) {
    data_ = notice.Bytes;
    have_ = notice.Length;
    at_ = 0;
    currentDone_ = notice.Last;
}

void TMemberReadAhead::GiveBack() {
    data_ = nullptr;
    have_ = at_ = 0;
}

void TMemberReadAhead::ReturnBuffers(TLane& lane) {
    std::lock_guard lock(lane.Mutex);
    MoveAll(lane.Returned, lane.Free);
    lane.WakeWhoMayGo();
}

std::int64_t TMemberReadAhead::OpenNext() {
    ThrowIfInterrupted();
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
