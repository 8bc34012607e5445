// The platform layer: what the program needs of the operating system, one implementation per
// system (engine/posix, engine/win32; the build picks one, and with it that system's
// PathRules.h). Nothing outside the layer calls the system or asks which system it runs on.
// Besides what is declared here, each system defines FileNameKey (Paths.h) and
// DefaultDescriptorPath (Reporting.h) in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
};

namespace platform {

// ---- Files ----
// Opens exclusively (OpenRead or Create); `size` receives the size of a file opened for
// reading (0 for a created one). Returns kNoHandle and sets err on failure.
TOsHandle OpenExclusive(const std::string& path, TFileMode mode, std::int64_t& size, int& err);
// Creates or replaces the file `name` below the directory `dir` as TFileMode::CreateNoFollow
// says, exclusively, for reading and writing. `dir` is taken as it is, links included; in
// `name` a folder that is a link, or a ".." folder, fails the create. Returns kNoHandle and
// sets err on failure.
TOsHandle CreateExclusiveBelow(const std::string& dir, const std::string& name, int& err);
// Removes the file `name` below `dir`, following no link within `name`.
bool DeleteBelow(const std::string& dir, const std::string& name, int& err);
// Removes the file at `path` (a link there, not what it leads to).
bool RemoveFile(const std::string& path, int& err);
// Why the file system refused to create a file under a given name, for the errors that lie in
// the name itself (a folder of it missing or not a folder, a link among its folders, a folder
// in its place, too long, characters the file system does not take); "" for every error of
// the environment (no space, no access, read-only, a held lock, too many open files, ...).
std::string NameRefusalText(int err);
// Creates or replaces a text file, exclusively; returns kNoHandle and sets err on failure.
TOsHandle CreateTextFile(const std::string& path, int& err);
// Positioned reads and writes; they return the bytes moved, or -1 and set err. A write that
// the test seam below cuts short fails as on a full disk.
std::int64_t ReadAt(TOsHandle h, void* buf, std::size_t n, std::int64_t offset, int& err);
std::int64_t WriteAt(TOsHandle h, const void* buf, std::size_t n, std::int64_t offset, int& err);
void CloseHandle(TOsHandle h);
// The run-time error text for a platform error number.
std::string InOutErrorText(int err);

// ---- Names ----
// Why the system would not write `name` (folders allowed) as that very file, for reasons of its
// own beyond those of every system (UnsafeNameReason): on Windows a ":", a device name, a part
// ending in a dot or a blank, a reserved character. "" when it would.
std::string SystemNameReason(std::string_view name);

// ---- The rest ----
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

}  // namespace platform

}  // namespace JFLFile
