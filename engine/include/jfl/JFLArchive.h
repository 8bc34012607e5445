// An open JFL archive: its stream, its entry table, its path, its entry count and how its names
// read. Every engine operation takes the archive it works on (and the sinks it reports to), so
// any number of archives can be open at once in one process, each used by one thread at a time.
//
// States: closed (no stream; the table, count and path of the last open stay), open for reading
// (the table loaded from the file), open for writing (the table empty until the packer fills
// it), open for editing (the table loaded; the new version written beside the file).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jfl/FileServices.h"
#include "jfl/JFLFormat.h"
#include "jfl/NameEncoding.h"

namespace JFLFile {

// What an archive holds while it is open, by the names the engine has always given it.
struct TJFLArchiveState {
    std::unique_ptr<TFileStream> JFLFileStream;  // none while closed
    TJFLFileEntries JFLFileEntries;              // as read, or as the packer builds it
    std::string JFLFileName;                     // path of the archive last opened or created
    std::int32_t TotalFiles = 0;                 // count as read; 0 after creating
};

class TJFLArchive {
  public:
    // Closed, with an empty table and path.
    TJFLArchive();
    // An archive whose state lives elsewhere (the engine's default archive: JFLFile.h).
    explicit TJFLArchive(TJFLArchiveState& state);
    // A stream still open is discarded: an archive being written is dropped, the file stays.
    ~TJFLArchive();
    TJFLArchive(const TJFLArchive&) = delete;
    TJFLArchive& operator=(const TJFLArchive&) = delete;

    // Opens an existing archive exclusively and loads its count and table, its names read as
    // `names` says. Raises EFOpenError, ERangeError for a negative count (which Count() then
    // holds), EJFLDamagedError when the table cannot fit in the file, and with a code page
    // EJFLError naming the names it does not decode. On any failure the new stream is closed
    // again; a stream this archive still had open is discarded first.
    void OpenForReading(const std::string& path, const TJFLNames& names = {});
    // Takes the archive file exclusively and starts its new version beside it
    // (TFileMode::Replace): the file stays as it was until Close puts the finished archive in
    // its place. The table becomes empty and the count 0.
    void OpenForWriting(const std::string& path, const TJFLNames& names = {});
    // Opens an existing archive for editing: taken exclusively with its new version started
    // beside it, its count and table loaded from the file as it is, with OpenForReading's errors.
    // Close puts the new version in the file's place, Discard leaves the file as it was.
    void OpenForEditing(const std::string& path, const TJFLNames& names = {});

    // Opens the file that was read last again, for reading, keeping the table as it is: for a
    // reader that holds the file only while it reads. Raises EJFLArchiveChanged when the path
    // names another file now, or the file changed (ChangedOnDisk), and EFOpenError as
    // OpenForReading does; the archive then stays closed.
    void Reopen();
    // Whether the file at Path() is no longer the one that was read last (another file under
    // the name, another size or modification time, or none): a cheap look, no open.
    bool ChangedOnDisk() const;
    // The file the table was read from, as platform::StampOf told it.
    const platform::TFileStamp& Stamp() const { return stamp_; }
    // After Close put an archive being written in its file's place: that new version's stamp
    // (TFileStream::Placed); File.Size is -1 when it cannot be told, and after any other close.
    const platform::TVersionStamp& Placed() const { return placed_; }

    // Closes the stream (an archive being written takes its file's place); the table, count and
    // path stay. Does nothing when closed. Raises what writing out raises; the archive is closed
    // then too.
    void Close();
    // Closes the stream after a failed operation: an archive being written is dropped and its
    // file stays as it was (none, when there was none). Does nothing when closed.
    void Discard();
    // Closed (a stream still open is discarded, its error dropped), an empty table and path, a
    // count of 0 and names as the bytes they are.
    void Reset();

    bool IsOpen() const { return state_->JFLFileStream != nullptr; }
    // The open stream; raises EJFLError when the archive is closed.
    TFileStream& Stream();
    // The archive as its readers see it: the file as it was while its new version is being
    // written (an archive opened for editing), else the stream itself.
    TFileStream& ReadingStream();

    const std::string& Path() const { return state_->JFLFileName; }
    std::int32_t Count() const { return state_->TotalFiles; }
    const TJFLFileEntries& Entries() const { return state_->JFLFileEntries; }
    // The table, for the packer and the editor that build it.
    TJFLFileEntries& Entries() { return state_->JFLFileEntries; }
    // The count, for the editor once its table is the archive's.
    void SetCount(std::int32_t count) { state_->TotalFiles = count; }
    const TJFLNames& Names() const { return names_; }
    // What of the replaced file's owner and group the archive last opened for writing or
    // editing could not take (TFileStream::OwnerOrGroupNotKept): "" when it took both.
    const std::string& OwnerOrGroupNotKept() const { return notKept_; }

    // Entry i's name as a file name and as text (TJFLNames::EntryName).
    std::string EntryName(std::int32_t i) const;
    // Index of the first entry whose name (EntryName: the bytes, or with a code page the text
    // they spell) equals `name`, or -1.
    std::int32_t IndexByName(const std::string& name) const;

  private:
    void Load(TFileStream& stream);

    std::unique_ptr<TJFLArchiveState> own_;
    TJFLArchiveState* state_;
    TJFLNames names_;
    platform::TFileStamp stamp_{};  // the file the table was read from
    platform::TVersionStamp placed_{};
    std::string notKept_;
};

// Reads the count and the table of the archive open on `stream`, from the file's start, the
// names read as `names` says. Raises ERangeError for a negative count (left in `count`),
// EJFLDamagedError when the table cannot fit in the file, and with a code page EJFLError naming
// the entries whose names it does not decode.
TJFLFileEntries ReadJFLTable(TFileStream& stream, std::int32_t& count, const TJFLNames& names);

}  // namespace JFLFile
