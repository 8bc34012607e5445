// The platform layer: what the program needs of the operating system, one implementation per
// system (engine/posix, engine/win32; the build picks one, and with it that system's
// PathRules.h). Nothing outside the layer calls the system or asks which system it runs on.
// Besides what is declared here, each system defines FileNameKey (Paths.h) and
// DefaultDescriptorPath (Reporting.h) in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "PathRules.h"

namespace JFLFile {

// An operating system file handle (a descriptor, or a Windows HANDLE).
using TOsHandle = std::intptr_t;
inline constexpr TOsHandle kNoHandle = -1;

enum class TFileMode {
    OpenRead,  // an existing file, for reading
    Create,    // create or replace, for reading and writing; emptied only once it is ours
    // Create for a name that comes from an archive, below a directory the caller chose: no
    // symbolic link below that directory is followed. A link, a special file or a file with
    // further hard links in the file's own place is replaced by a new file, never written
    // through; a link among the folders of the name fails the create.
    CreateNoFollow,
    // A new version of a file, written beside it and put in its place only by Close(): until
    // then, whatever fails, the file is byte for byte what it was (and a file that did not exist
    // does not). The file is held exclusively from the start, so one that another program holds
    // fails the create and is left alone.
    Replace,
};

namespace platform {

// ---- Files ----
// Opens exclusively (OpenRead or Create); `size` receives the size of a file opened for
// reading (0 for a created one). Returns kNoHandle and sets err on failure.
TOsHandle OpenExclusive(const std::string& path, TFileMode mode, std::int64_t& size, int& err);
// Opens for reading a file that this process holds already through another handle (OpenRead):
// the lock is that handle's, so this one takes none. Where the system cannot open a held file
// twice at all (Windows), returns kNoHandle.
TOsHandle OpenAlreadyHeld(const std::string& path, std::int64_t& size, int& err);
// Creates or replaces the file `name` below the directory `dir` as TFileMode::CreateNoFollow
// says, exclusively, for reading and writing. `dir` is taken as it is, links included; in
// `name` a folder that is a link, or a ".." folder, fails the create. Returns kNoHandle and
// sets err on failure.
TOsHandle CreateExclusiveBelow(const std::string& dir, const std::string& name, int& err);
// Removes the file `name` below `dir`, following no link within `name`.
bool DeleteBelow(const std::string& dir, const std::string& name, int& err);
// Why the file system refused to create a file under a given name, for the errors that lie in
// the name itself (a folder of it missing or not a folder, a link among its folders, a folder
// in its place, too long, characters the file system does not take); "" for every error of
// the environment (no space, no access, read-only, a held lock, too many open files, ...).
std::string NameRefusalText(int err);
// What tells one state of a file from another without reading it: which file it is (its device
// or volume and its number there), its size and its modification time.
struct TFileStamp {
    std::uint64_t Device = 0, File = 0;
    std::int64_t Size = -1, Modified = 0;
    bool operator==(const TFileStamp&) const = default;
};
// A stamp that no program can put back once the file changes: the file stamp and the time of
// the file's last change of any kind (POSIX: the inode change time, which the system alone
// sets; Windows: the change time). What the history of an archive knows the archive by.
struct TVersionStamp {
    TFileStamp File;
    std::int64_t Changed = 0;
    bool operator==(const TVersionStamp&) const = default;
};
// A file being replaced: the file as it is, held exclusively, and its new version beside it.
struct TReplacement {
    TOsHandle Target = kNoHandle;  // the file as it is, readable; none when there was none
    std::int64_t TargetSize = 0;
    TOsHandle NewVersion = kNoHandle;
    std::string TargetPath;       // where the new version goes: the path, or the file a link names
    std::string NewVersionPath;   // the new version's name; "" while it has none (unnamed)
    bool WriteOutEarly = false;   // see StartWritingOut
    std::int64_t StartedOut = 0;  // the new version's bytes already on their way to the disk
    // What of the replaced file's owner and group the new version could not take, because the
    // system does not let this user give them: "", "owner", "group" or "owner and group".
    std::string NotKept;
    // Set by CommitReplace: the new version's stamp once it has the file's name (Placed.File.Size
    // stays -1 when it cannot be told).
    TVersionStamp Placed;
};
// Takes the file at `path` exclusively without changing it (opened for reading and writing, so
// a file this process may not write fails as creating it would) and creates its new version in
// the same folder, exclusively. The file taken is the one the path names once it is held: one
// that another replacement put in its place meanwhile is taken instead. New versions of the
// file that a killed process left beside it, and that nobody holds, are removed. Returns false
// and sets err when either fails; nothing is left.
bool BeginReplace(const std::string& path, TReplacement& r, int& err);
// Writes the new version's data through to the disk, then puts it in the file's place (with
// the replaced file's permission bits, owner and group) and closes both handles. Returns false
// and sets err when it cannot; AbortReplace then cleans up.
bool CommitReplace(TReplacement& r, int& err);
// Drops the new version and lets the file go, as it was.
void AbortReplace(TReplacement& r);
// The new version's first `written` bytes are written. The new version is flushed to the disk
// before it takes the file's name (CommitReplace); this starts that writing as the new version
// grows, so it overlaps the rest of the work instead of holding up the end. A request only: it
// waits for nothing. Where the system has no such request (Windows), it does nothing.
void StartWritingOut(TReplacement& r, std::int64_t written);
// The stamp of an open file, or of the file at `path` (no link of the last part followed away
// from: a link is stamped as the file it names); false when it cannot be told.
bool StampOf(TOsHandle h, TFileStamp& stamp);
bool StampAt(const std::string& path, TFileStamp& stamp);
// The same with the file's change time (TVersionStamp).
bool VersionStampOf(TOsHandle h, TVersionStamp& stamp);
bool VersionStampAt(const std::string& path, TVersionStamp& stamp);
// Gives the open file `h` one more name, `path` (a hard link): no byte is copied. False, with
// err set, where the system or the file system cannot (another file system, Windows' files
// held without sharing): the caller then copies.
bool LinkOpenFile(TOsHandle h, const std::string& path, int& err);
// The absolute path of the existing file or folder at `path` with every symbolic link resolved
// (POSIX) or as the system names it finally (Windows): one text for one file, however a path
// names it. "" when it cannot be told.
std::string CanonicalPath(const std::string& path);
// The folder where Kelvorn keeps what it keeps for the user ($XDG_STATE_HOME/kelvorn, by default
// ~/.local/state/kelvorn; %LOCALAPPDATA%\Kelvorn on Windows), whether it exists or not; "" when
// the system gives none.
std::string StateFolder();
// The size of the file at `path`, or -1 when it cannot be told.
std::int64_t FileSize(const std::string& path);
// Whether the two paths name the same file or folder.
bool SameFile(const std::string& a, const std::string& b);

// Creates or replaces a text file, exclusively; returns kNoHandle and sets err on failure.
TOsHandle CreateTextFile(const std::string& path, int& err);
// Positioned reads and writes; they return the bytes moved, or -1 and set err. A write that
// the test seam below cuts short fails as on a full disk.
std::int64_t ReadAt(TOsHandle h, void* buf, std::size_t n, std::int64_t offset, int& err);
// A file that cannot seek (a pipe, a FIFO) is written in order, the offset aside.
std::int64_t WriteAt(TOsHandle h, const void* buf, std::size_t n, std::int64_t offset, int& err);
// Copies up to n bytes of `from` at fromOffset to `to` at toOffset within the system, without
// passing them through this process. Returns the bytes copied (0 at the end of `from`), -1 and
// sets err on failure, or kNoSystemCopy when the system cannot copy between these files: the
// caller then copies through a buffer. Writes are cut short by the test seam as WriteAt's are.
inline constexpr std::int64_t kNoSystemCopy = -2;
std::int64_t CopyWithinSystem(TOsHandle from, std::int64_t fromOffset, TOsHandle to,
                              std::int64_t toOffset, std::size_t n, int& err);
void CloseHandle(TOsHandle h);
// Whether the error says that another program holds the file.
bool IsHeldElsewhere(int err);
// Whether the error says that the file, or a folder of its path, does not exist.
bool IsNotFound(int err);
// The run-time error text for a platform error number.
std::string InOutErrorText(int err);
// The system's own words for a platform error number ("No space left on device"), without a
// final full stop, for messages to people.
std::string SystemErrorText(int err);

// ---- Names ----
// Why the system would not write `name` (folders allowed) as that very file, for reasons of its
// own beyond those of every system (UnsafeNameReason): on Windows a ":", a device name, a part
// ending in a dot or a blank, a reserved character. "" when it would.
std::string SystemNameReason(std::string_view name);

// ---- Interruption ----
// From now on Ctrl-C, a request to terminate and a hang-up (on Windows: Ctrl-C, Ctrl-Break and
// the console closing) no longer end the process at once but ask the running command to stop:
// the engine raises EJFLInterrupted at its next check (ThrowIfInterrupted), and what the
// command was writing is undone as for any failure. A second request ends the process.
void CatchInterrupts();
// The signal number of the request to stop, or 0 while none came.
int InterruptRequest();
// What an event loop can wait on to learn of the first request while no command runs: a
// descriptor that becomes readable (POSIX), an event that is set (Windows); kNoHandle before
// CatchInterrupts.
TOsHandle InterruptNotice();

// ---- The rest ----
// The system's folder for temporary files ($TMPDIR or /tmp; Windows' temporary folder), without
// a separator at its end.
std::string TemporaryFolder();
// This process's number, and a tag of the user it runs as ("" where the temporary folder is the
// user's own already), for names of temporary files that must not meet another's.
std::uint64_t ProcessId();
std::string UserTag();
// Whether the system's terminals take UTF-8 (off Windows), so that bytes that are not valid
// UTF-8 cannot be shown as they are; a Windows console shows the ANSI code page's bytes.
bool TerminalTakesUtf8();
// Whether the stream is a terminal (or a console).
bool IsTerminal(std::FILE* stream);
// Lowers the calling thread's priority a step below the process's other threads, for a
// helper thread that should give way when both want a processor.
void LowerThreadPriority();

// ---- Test seam ----
// Every write after the next `bytes` bytes, in any file, fails as on a full disk (a short
// write, then none at all) until StopFailingWrites: tests reach every write site this way, on
// every system. Not for use outside tests.
void FailWritesAfter(std::int64_t bytes);
void StopFailingWrites();
// For WriteAt: how many of n bytes may be written now (all of them while no failure is set).
std::size_t WritableBytes(std::size_t n);
// The next BeginReplace of a file that exists runs `hook` once right after opening the file,
// before it takes and checks it: what another program could do in that moment (replace the
// file, hold the new one). Not for use outside tests.
void BeforeTakingNextReplaced(std::function<void()> hook);
// For BeginReplace: runs the hook set above, if any, and forgets it.
void RunBeforeTakingHook();

}  // namespace platform

}  // namespace JFLFile
