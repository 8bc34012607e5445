// File services: the only code of the engine that talks to the operating system about files.
//
// Every file is opened exclusively: while one stream holds a file, no other open of it
// succeeds, in this process or any other. Streams buffer in fixed-size buffers taken from a
// small pool, so memory stays constant whatever the file sizes and a fresh stream does not
// fault in fresh pages. Failures raise the engine's errors (JFLErrors.h) with their exact texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "jfl/Cancellation.h"
#include "jfl/JFLErrors.h"
#include "jfl/System.h"

namespace JFLFile {

namespace platform {
struct TReplacement;  // the platform layer's two files of a file being replaced
}  // namespace platform

// Raises EJFLInterrupted when the user asked the command to stop (platform::CatchInterrupts), or
// asked this thread's command to (TJFLCancelScope: no signal). The streams check at every buffer
// they fill or write out, the packer at every file and the unpack at every entry, so a command
// stops within a fraction of a second.
inline void ThrowIfInterrupted() {
    if (const int signal = platform::InterruptRequest()) throw EJFLInterrupted(signal);
    if (const TJFLCancellation* c = detail::ThreadCancellation(); c && c->Requested())
        throw EJFLInterrupted(0);
}

// A buffered byte stream on one file, opened exclusively.
class TFileStream {
  public:
    // Raises EFOpenError or EFCreateError with the path as given and the platform's error.
    TFileStream(const std::string& path, TFileMode mode);
    // The file `name` (folders allowed) below the directory `dir`; its path is dir, the
    // separator, name. CreateNoFollow applies to the part `name` only.
    TFileStream(const std::string& dir, const std::string& name, TFileMode mode);
    // Closes; a flush failure here is lost, so call Close() to learn of it. A Replace stream
    // that was not closed is discarded: the file stays as it was.
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Reads up to n bytes; fewer (down to none) at the end of the file. A real read
    // failure raises EReadError.
    std::size_t Read(void* buf, std::size_t n);
    bool ReadByte(std::uint8_t& b) {
        if (mode_ == kReading && pos_ >= bufStart_ &&
            pos_ < bufStart_ + static_cast<std::int64_t>(bufLen_)) {
            b = buf_[pos_ - bufStart_];
            ++pos_;
            return true;
        }
        return Read(&b, 1) == 1;
    }

    // Writes all n bytes or raises EWriteError ("Stream write error").
    void Write(const void* data, std::size_t n) {
        if (mode_ == kWriting && pos_ == bufStart_ + static_cast<std::int64_t>(bufLen_) &&
            bufLen_ + n <= kBufferSize) {
            std::memcpy(buf_ + bufLen_, data, n);
            bufLen_ += n;
            pos_ += static_cast<std::int64_t>(n);
            return;
        }
        WriteSlow(data, n);
    }
    void WriteByte(std::uint8_t b) { Write(&b, 1); }

    // Direct access to the buffer for the format's per-chunk loops, sparing them a copy.
    // ReadSpan: the next n bytes where they lie in the buffer, the position moved past them;
    // the bytes stay valid until the next call on this stream. Null, with nothing moved, when
    // they are not all buffered: Read then does the rest.
    const std::uint8_t* ReadSpan(std::size_t n) {
        if (mode_ == kReading && pos_ >= bufStart_ &&
            pos_ + static_cast<std::int64_t>(n) <= bufStart_ + static_cast<std::int64_t>(bufLen_)) {
            const std::uint8_t* at = buf_ + (pos_ - bufStart_);
            pos_ += static_cast<std::int64_t>(n);
            return at;
        }
        return nullptr;
    }
    // WriteSpan: room for the next n bytes in the buffer, the position moved past them; the
    // caller fills all n before the next call on this stream. Null, with nothing moved, when
    // the buffer has no such room: Write then does it.
    std::uint8_t* WriteSpan(std::size_t n) {
        if (mode_ == kWriting && pos_ == bufStart_ + static_cast<std::int64_t>(bufLen_) &&
            bufLen_ + n <= kBufferSize) {
            std::uint8_t* at = buf_ + bufLen_;
            bufLen_ += n;
            pos_ += static_cast<std::int64_t>(n);
            return at;
        }
        return nullptr;
    }

    // Writes the n bytes that `source` holds from position `from` at this stream's position,
    // moving it past them: a copy from file to file in this stream's buffer, so it costs no
    // more memory whatever n is. Raises EReadError when the source ends before them, and
    // EWriteError as Write does.
    void CopyFrom(TFileStream& source, std::int64_t from, std::int64_t n);

    void Seek(std::int64_t position) { pos_ = position; }  // from the start of the file
    std::int64_t Position() const { return pos_; }
    std::int64_t Size() const;  // the file's length, buffered writes included

    // Writes out the buffer and closes the file (a Replace stream: puts the new version in the
    // file's place); raises EWriteError when the data cannot be written, and a Replace stream is
    // then discarded. Afterwards the stream holds nothing.
    void Close();
    // Closes without writing out what is still buffered (if still open) and removes what the
    // stream made: for output that a failure left incomplete. A CreateNoFollow stream's file is
    // removed; a Replace stream's new version is dropped and the file stays as it was; any other
    // stream is just closed.
    void Discard();
    const std::string& Path() const { return path_; }
    // The open file's stamp (platform::StampOf); false when closed or it cannot be told.
    bool Stamp(platform::TFileStamp& stamp) const;
    bool VersionStamp(platform::TVersionStamp& stamp) const;
    // A Replace stream after Close: the stamp of the new version in the file's place
    // (TReplacement::Placed); false before, for every other stream, and when it cannot be told.
    bool Placed(platform::TVersionStamp& stamp) const;
    // Gives the open file one more name (platform::LinkOpenFile); false with err set when the
    // system cannot, and then nothing is made.
    bool LinkAs(const std::string& path, int& err) const;

    // A Replace stream's file as it was before, to read while the new version is written; null
    // when there was none (and for every other stream). It lives until Close or Discard.
    TFileStream* Original();
    // Where a Replace stream writes its new version while it has a name there ("" while it has
    // none: an unnamed file, which no listing shows).
    const std::string& NewVersionPath() const;
    // What of the file's owner and group a Replace stream's new version could not take
    // (TReplacement::NotKept): "" when it took both, and for every other stream.
    const std::string& OwnerOrGroupNotKept() const;

    static constexpr std::size_t kBufferSize = 256 * 1024;

  private:
    enum TBufferMode { kIdle, kReading, kWriting };
    void WriteSlow(const void* data, std::size_t n);
    void Flush();

    // A reading stream on a handle that another stream owns.
    TFileStream(TOsHandle borrowed, const std::string& path, std::int64_t size);

    void Open();
    void Release();

    std::string path_;
    std::string dir_, name_;  // set for a stream made below a directory
    TFileMode fileMode_;
    TOsHandle handle_ = kNoHandle;
    std::uint8_t* buf_ = nullptr;  // kBufferSize bytes from the pool
    TBufferMode mode_ = kIdle;
    std::int64_t bufStart_ = 0;  // file position of buf_[0]
    std::size_t bufLen_ = 0;     // bytes of the file held (reading) or pending (writing)
    std::int64_t pos_ = 0;
    std::int64_t fileSize_ = 0;  // length on disk as far as this stream knows
    bool borrowed_ = false;      // the handle is another stream's
    std::unique_ptr<platform::TReplacement> replacement_;  // a Replace stream's two files
    std::unique_ptr<TFileStream> original_;
    platform::TVersionStamp placed_;  // a Replace stream's, once closed
};

// A text file being written: create-or-replace, exclusive, lines ended with CR LF, buffered.
// Failures raise EInOutError with the run-time error texts ("Invalid filename",
// "Access denied", "Disk Full", ...).
class TTextFile {
  public:
    explicit TTextFile(const std::string& path);
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    void WriteLine(std::string_view line);
    void Close();  // flushes; the text is whole on disk only afterwards

  private:
    void Put(std::string_view bytes);
    void Flush();

    std::string path_;
    TOsHandle handle_ = kNoHandle;
    std::string buf_;
    std::int64_t flushed_ = 0;  // bytes already on disk
};

// ---- Directories ----
bool DirectoryExists(const std::string& path);
// Creates one directory level; raises EInOutError (the parent missing: "Invalid filename";
// the name taken or access refused: "Access denied").
void CreateDir(const std::string& path);

// Removes the file (a link itself, not what it names). Returns whether it is gone.
bool RemoveFile(const std::string& path);
// Removes the directory and everything below it; a link inside is removed, never followed.
// Returns whether it is gone (true when there was none).
bool RemoveTree(const std::string& path);

// Whether the directory can be listed (EnumerateDirectory would not return false at once).
bool CanListDirectory(const std::string& path);
// Calls visit(name, isDirectory) for each entry of the directory, in the order the file
// system delivers them, "." and ".." left out. A link counts as what it leads to. Returns
// false when the directory cannot be listed.
bool EnumerateDirectory(
    const std::string& path,
    const std::function<void(const std::string& name, bool isDirectory)>& visit);
// What a folder's entry is, for a walk down a tree that must not leave it through a link.
enum class TFolderEntry {
    File,          // a file, or a link to one: read through it
    Folder,        // a folder of the tree
    LinkToFolder,  // a symbolic link to a folder (on Windows also a junction): not followed
    Other,         // a pipe, a device, a socket, a link that leads nowhere
};
// Calls visit(name, kind) for each entry of the folder, in the order the file system delivers
// them, "." and ".." left out. Returns false, with err the platform's error number, when the
// folder cannot be listed.
bool EnumerateFolder(const std::string& path,
                     const std::function<void(const std::string& name, TFolderEntry kind)>& visit,
                     int& err);

// Raises the run-time I/O error for a platform error number, naming the file concerned.
[[noreturn]] void RaiseInOutError(int err, const std::string& path);

}  // namespace JFLFile
