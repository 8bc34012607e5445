// The files of a pack, opened and read ahead of the packer by a thread of its own, so that
// the system's work of opening and reading the next files overlaps the packer's framing and
// writing of the one before. That work is most of what packing many small files costs.
// A fixed number of fixed-size buffers is in flight, so memory stays the same whatever the
// files' number and sizes, and at most one file is held open ahead of the packer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FileServices.h"
#include "JFLFile.h"

namespace JFLFile {

class TMemberReadAhead {
  public:
    // Starts reading `paths` (which must outlive this object) in order.
    explicit TMemberReadAhead(const TStringList& paths);
    // Stops the reading and closes the file it holds.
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
    // Many small buffers rather than a few large ones: a small file takes a buffer of its own,
    // and the reader should be able to run a good way ahead through small files.
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kBuffers = 32;
    // Notices and buffers change hands in batches, and each side wakes the other only for a
    // batch: on a busy or virtual machine a wake-up, or a lock taken against the other side,
    // costs about as much as opening a small file.
    static constexpr std::size_t kBatch = 8;

    // What the reader tells the packer, in order: a file opened, with its size and its first
    // piece of bytes, or not, with the error; the file's further pieces; a failed read. A
    // piece marked last is the end of its file's bytes.
    struct TNotice {
        enum TKind { kOpened, kOpenFailed, kBytes, kReadFailed } Kind = kOpened;
        std::int64_t Size = 0;           // kOpened
        int Error = 0;                   // kOpenFailed
        std::uint8_t* Buffer = nullptr;  // kOpened, kBytes: the piece, if any
        std::size_t Length = 0;
        bool Last = false;
    };

    // The reader's side (its thread).
    void ReadAll();
    void Post(const TNotice& notice);
    void Publish();              // hands the notices posted so far to the packer
    std::uint8_t* TakeBuffer();  // null when told to stop

    // The packer's side.
    TNotice Wait();
    void TakePiece(const TNotice& notice);  // makes the notice's piece the one at hand
    void GiveBack();                        // the buffer at hand goes back to the reader
    void ReturnBuffers();                   // hands the buffers given back to the reader

    // When each side may go on, and waking it; with mutex_ held. Neither side waits before
    // handing over what it holds for the other, so both can never wait at once.
    bool PackerMayGo() const;
    bool ReaderMayGo() const;
    void WakeWhoMayGo();

    const TStringList* paths_;

    // The packer's: the current file, the piece at hand, notices received, buffers given back.
    std::int32_t current_ = -1;
    bool currentDone_ = true;  // no more bytes of the current file will come
    std::uint8_t* buffer_ = nullptr;
    const std::uint8_t* data_ = nullptr;
    std::size_t have_ = 0, at_ = 0;
    std::deque<TNotice> inbox_;
    std::vector<std::uint8_t*> returned_;

    // The reader's: notices not yet handed over, buffers at its disposal.
    std::vector<TNotice> pending_;
    std::vector<std::uint8_t*> spare_;

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable packerWakes_, readerWakes_;
    std::deque<TNotice> notices_;
    std::vector<std::uint8_t*> free_;
    enum { kReading, kWaitingForBuffers, kFinished } readerState_ = kReading;
    bool packerWaiting_ = false;
    bool stop_ = false;

    std::vector<std::unique_ptr<std::uint8_t[]>> storage_;
    std::thread reader_;
};

}  // namespace JFLFile
