// What the programs ask of the system through the engine: the file modes and stamps the file
// services speak of, interruption, the temporary folder, terminals and the program's arguments.
// The rest of the platform layer (engine/Platform.h: handles, replacements, positioned reads and
// writes) is the engine's own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
// The stamp of the file at `path` (no link of the last part followed away from: a link is
// stamped as the file it names); false when it cannot be told.
bool StampAt(const std::string& path, TFileStamp& stamp);
// The size of the file at `path`, or -1 when it cannot be told.
std::int64_t FileSize(const std::string& path);
// Whether the two paths name the same file or folder.
bool SameFile(const std::string& a, const std::string& b);

// Whether the error says that another program holds the file.
bool IsHeldElsewhere(int err);
// Whether the error says that the file, or a folder of its path, does not exist.
bool IsNotFound(int err);
// The system's own words for a platform error number ("No space left on device"), without a
// final full stop, for messages to people.
std::string SystemErrorText(int err);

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
// Whether the engine's 8-bit paths and names are UTF-8 text, on the calling thread. Off, they
// are the bytes the system's own 8-bit interface takes (on Windows the ANSI code page); on,
// Windows gets the wide-character names they spell. Elsewhere paths are bytes either way and
// nothing changes.
void SetUtf8Paths(bool on);
bool Utf8Paths();
// The program's arguments as UTF-8 text: on Windows read again from the wide command line,
// so that characters outside the ANSI code page survive; elsewhere `argv` as it is.
std::vector<std::string> Utf8Arguments(int argc, const char* const* argv);

}  // namespace platform

}  // namespace JFLFile
