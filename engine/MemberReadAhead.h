// The files of a pack, opened and read ahead of the packer by threads of their own, so that
// the system's work of opening and reading the next files overlaps the packer's framing and
// writing of the one before. That work is most of what packing many small files costs, and
// two readers taking turns (one the even files, one the odd) get through it nearly twice as
// fast as one. A fixed number of fixed-size buffers is in flight, so memory stays the same
// whatever the files' number and sizes, and each reader holds at most one file open.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jfl/FileServices.h"
#include "jfl/StringList.h"

namespace JFLFile {

class TMemberReadAhead {
  public:
    // Starts reading `paths` (which must outlive this object).
    explicit TMemberReadAhead(const TStringList& paths);
    // Stops the reading and closes the files the readers hold.
    ~TMemberReadAhead();
    TMemberReadAhead(const TMemberReadAhead&) = delete;
    TMemberReadAhead& operator=(const TMemberReadAhead&) = delete;

    // Moves to the next file and returns its size; raises what opening it raises
    // (EFOpenError) at this point, in its turn, however early the opening failed.
    std::int64_t OpenNext();
    // The current file's path.
    const std::string& Path() const { return (*paths_)[static_cast<std::size_t>(current_)]; }

    // The current file's next n bytes where they lie in a buffer, or null, with nothing
    // moved, when they are not all in the one at hand: Read then does the rest. The bytes stay
    // valid until the next call.
    const std::uint8_t* ReadSpan(std::size_t n) {
        if (have_ - at_ < n) return nullptr;
        const std::uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    // Up to n of the current file's next bytes; fewer only when the file ended before the size
    // it had when opened. A failed read raises EReadError.
    std::size_t Read(void* dst, std::size_t n);

  private:
    static constexpr std::size_t kReaders = 2;
    // Files are read into a reader's buffers one after the other, many small files to a buffer;
    // a file goes on in a fresh buffer when the one being filled has too little room left.
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kBuffersPerReader = 16;
    static constexpr std::size_t kSmallestPiece = 4096;
    // Notices and buffers change hands in batches, and each side wakes the other only for a
    // batch: on a busy or virtual machine a wake-up, or a lock taken against the other side,
    // costs about as much as opening a small file.
    static constexpr std::size_t kNoticeBatch = 32;
    static constexpr std::size_t kBufferBatch = 4;

    // What a reader tells the packer, in order: a file opened, with its size and its first
    // piece of bytes, or not, with the error; the file's further pieces; a failed read; a
    // buffer whose pieces are all told, to be given back once the packer is past them. A
    // piece marked last is the end of its file's bytes.
    struct TNotice {
        enum TKind { kOpened, kOpenFailed, kBytes, kReadFailed, kBufferDone } Kind = kOpened;
        std::int64_t Size = 0;                // kOpened
        int Error = 0;                        // kOpenFailed
        const std::uint8_t* Bytes = nullptr;  // kOpened, kBytes: the piece, if any
        std::size_t Length = 0;
        bool Last = false;
        std::uint8_t* Buffer = nullptr;  // kBufferDone
    };

    // One reader and what it shares with the packer.
    struct TLane {
        // The reader's own: notices not yet handed over, buffers at its disposal, the buffer
        // being filled and how much of it is.
        std::vector<TNotice> Pending;
        std::vector<std::uint8_t*> Spare;
        std::uint8_t* Filling = nullptr;
        std::size_t Filled = 0;
        // The packer's own: notices received, buffers given back.
        std::deque<TNotice> Inbox;
        std::vector<std::uint8_t*> Returned;
        // Shared, under Mutex.
        std::mutex Mutex;
        std::condition_variable PackerWakes, ReaderWakes;
        std::deque<TNotice> Notices;
        std::vector<std::uint8_t*> Free;
        enum { kReading, kWaitingForBuffers, kFinished } ReaderState = kReading;
        bool PackerWaiting = false;
        bool Stop = false;
        // The file the reader holds open now (its index in the list), -1 none: for the other
        // reader, which may meet the same file under another name (a link to it).
        std::atomic<std::int64_t> Holding{-1};
        // When each side may go on, and waking it; with Mutex held. Neither side waits before
        // handing over what it holds for the other, so both can never wait at once.
        bool PackerMayGo() const;
        bool ReaderMayGo() const;
        void WakeWhoMayGo();

        std::vector<std::unique_ptr<std::uint8_t[]>> Storage;
        std::thread Thread;
    };

    void StopReaders();

    // The reader's side: files first, first + kReaders, ... on its own thread.
    void ReadAll(TLane& lane, std::size_t first);
    // Opens file i for `lane`. A file the other reader holds under another name is waited for
    // when the packer takes the other's first, else read through the other's hold.
    TOsHandle Open(TLane& lane, std::size_t i, std::int64_t& size, int& err);
    static void Post(TLane& lane, const TNotice& notice);
    static void Publish(TLane& lane);              // hands the posted notices to the packer
    static std::uint8_t* TakeBuffer(TLane& lane);  // null when told to stop
    // Where the next piece of a file with `left` bytes to read goes, and its room; null when
    // told to stop.
    static std::uint8_t* Room(TLane& lane, std::int64_t left, std::size_t& room);

    // The packer's side.
    TLane& CurrentLane() { return lanes_[static_cast<std::size_t>(current_) % kReaders]; }
    TNotice Wait();                          // the current file's next notice
    void TakePiece(const TNotice& notice);   // makes the notice's piece the one at hand
    void GiveBack();                         // done with the piece at hand
    static void ReturnBuffers(TLane& lane);  // hands the buffers given back to the reader

    const TStringList* paths_;
    std::int32_t current_ = -1;
    bool currentDone_ = true;  // no more bytes of the current file will come
    // The piece at hand.
    const std::uint8_t* data_ = nullptr;
    std::size_t have_ = 0, at_ = 0;

    std::array<TLane, kReaders> lanes_;
};

}  // namespace JFLFile
