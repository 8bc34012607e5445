// The platform layer: what the program needs of the operating system, one implementation per
// system (engine/posix, engine/win32; the build picks one, and with it that system's
// PathRules.h). Nothing outside the layer calls the system or asks which system it runs on.
// What the programs may use of it is declared in jfl/System.h; besides that and what is declared
// here, each system defines FileNameKey (Paths.h) and DefaultDescriptorPath (Reporting.h) in its
// own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "PathRules.h"
#include "jfl/System.h"
#include "jfl/TestSeams.h"

namespace JFLFile {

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
// What writes a new version out to the disk as it grows (StartWritingOut); each system its own.
struct TWriteOut;
// A file being replaced: the file as it is, held exclusively, and its new version beside it.
struct TReplacement {
    TOsHandle Target = kNoHandle;  // the file as it is, readable; none when there was none
    std::int64_t TargetSize = 0;
    TOsHandle NewVersion = kNoHandle;
    std::string TargetPath;      // where the new version goes: the path, or the file a link names
    std::string NewVersionPath;  // the new version's name; "" while it has none (unnamed)
    std::shared_ptr<TWriteOut> WriteOut;  // see StartWritingOut; none where the system has none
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
// before it takes the file's name (CommitReplace); this has them written out meanwhile, on a
// thread of their own, so that the disk's work overlaps the rest of the command's instead of
// holding up its end, and the caller never waits for the disk here. Where the system has no
// way to write a range out (Windows), it does nothing.
void StartWritingOut(TReplacement& r, std::int64_t written);
// The replaced file's n bytes from `from` are copied into the new version and are not needed
// again: where the system keeps the file in memory, it may let go of them now rather than when
// the file goes at CommitReplace, so that the new version's pages take their place instead of
// memory the system has not touched for long (which a virtual machine's host may have to fault
// in). The file itself stays as it is. Where the system has no such advice (Windows), nothing.
void LetGoOfReplaced(TReplacement& r, std::int64_t from, std::int64_t n);
// The stamp of an open file (as StampAt tells the file at a path); false when it cannot be told.
bool StampOf(TOsHandle h, TFileStamp& stamp);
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
// The run-time error text for a platform error number.
std::string InOutErrorText(int err);
// ---- Names ----
// Why the system would not write `name` (folders allowed) as that very file, for reasons of its
// own beyond those of every system (UnsafeNameReason): on Windows a ":", a device name, a part
// ending in a dot or a blank, a reserved character. "" when it would.
std::string SystemNameReason(std::string_view name);

// Lowers the calling thread's priority a step below the process's other threads, for a
// helper thread that should give way when both want a processor.
void LowerThreadPriority();

// ---- Test seams (jfl/TestSeams.h): what they need of the layer ----
// For WriteAt: how many of n bytes may be written now (all of them while no failure is set).
std::size_t WritableBytes(std::size_t n);
// For CopyWithinSystem: how many of n bytes to ask the system for; 0 (for n > 0) to refuse
// (LimitSystemCopies).
std::size_t SystemCopyBytes(std::size_t n);
// For BeginReplace: runs the hook BeforeTakingNextReplaced set, if any, and forgets it.
void RunBeforeTakingHook();

}  // namespace platform

}  // namespace JFLFile
