// The archive engine: one open JFL archive at a time, held in module state, and the
// routines that read, write, unpack, describe and check it. The engine catches nothing:
// every failure is an exception (JFLErrors.h) that ends the operation.
//
// Calling order: one opening routine, one operation, UnInitJFL. The Run...Command helpers
// (JFLCommands.h) make that bracket and close the archive when the operation fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileServices.h"
#include "JFLErrors.h"
#include "JFLFormat.h"
#include "Reporting.h"

namespace JFLFile {

using TStringList = std::vector<std::string>;

// ---- The open archive ----
extern std::unique_ptr<TFileStream> JFLFileStream;  // none while closed
extern TJFLFileEntries JFLFileEntries;              // as read, or as the packer builds it
extern std::string JFLFileName;                     // path of the archive last opened or created
extern std::int32_t TotalFiles;                     // count as read; 0 after creating

// Opens an existing archive exclusively and loads its count and table. Raises EFOpenError,
// ERangeError for a negative count, and EJFLDamagedError when the table cannot fit in the
// file; on any failure the new stream is closed again.
void InitJFLForReading(const std::string& FileName);
// Reads the count and the table of the archive open on `stream`, from the file's start, for
// InitJFLForReading and for reading a second archive beside the open one. Raises ERangeError
// for a negative count (left in `count`), EJFLDamagedError when the table cannot fit in the
// file, and, with an encoding bound for names, EJFLError naming the entries whose names it
// does not decode (NameEncoding.h).
TJFLFileEntries ReadJFLTable(TFileStream& stream, std::int32_t& count);
// Opens an existing archive for editing: takes it exclusively with its new version started
// beside it (TFileMode::Replace) and loads its count and table from the file as it is, with
// InitJFLForReading's errors. UnInitJFL puts the new version in the file's place, DiscardJFL
// leaves the file as it was.
void InitJFLForEditing(const std::string& FileName);
// The open archive as its readers see it: the file as it was while its new version is being
// written (an archive opened for editing), else the archive stream itself.
TFileStream& JFLReadingStream();
// Takes the archive file exclusively and starts its new version beside it (TFileMode::Replace):
// the file itself stays as it was until UnInitJFL puts the finished archive in its place. The
// table becomes empty.
void InitJFLForWriting(const std::string& FileName);
// Closes the archive stream (an archive being written takes its file's place); the table,
// count and path stay. Does nothing when closed.
void UnInitJFL();
// Closes the archive stream after a failed operation: an archive being written is dropped and
// its file stays as it was (none, when there was none). Does nothing when closed.
void DiscardJFL();
std::int32_t GetNumberOfEntries();
// The engine as at program start: no archive open (a stream still open is closed, its error
// dropped), an empty table and path, a count of 0, nothing bound.
void ResetJFLEngine();
// Index of the first entry whose name equals FileName byte for byte, or -1.
std::int32_t GetJFLIndexByName(const std::string& FileName);

// ---- Unpacking ----
// Writes the entry named FileName (first match) into TargetDir as TargetDir/FileName, with
// its five log lines. A name that is missing or would lead outside TargetDir writes nothing
// and returns "" (an unsafe name is logged as skipped). Returns the path written. Raises
// EJFLDamagedError after writing when the member's data ended early.
std::string ExtractJFLContentOfFile(const std::string& FileName, const std::string& TargetDir);
// Unpacks every entry into DirPath/<archive name before its first ".">, the description file
// first when the options ask for it. Raises EJFLDamagedError at the end when members ended
// early, entries had to be skipped for an unsafe name, or the file system refused an entry's
// name; every other entry is still written. A failure of the environment (disk full, no
// access, a held file, too many open files) ends the unpack at once with its own error.
void ExtractFullJFLToDirectory(const std::string& DirPath);

// ---- The description file ----
// One suggested file name per entry: names that a case-blind bisection probe finds at
// another index get a counter prefix ("0_name").
TStringList UnifyFileNames();
// Writes the description of the open archive's table to FileName; always returns true.
bool CreateJFLDescriptionInText(const std::string& FileName);
// Writes the description file when the options state asks for it.
void DescriptionGenerator();

// ---- The structure check ----
// "!1 <Offset>><Size> <name>" for each entry whose Offset lies past the end of the file,
// or the single line "+0".
TStringList CheckJFLStructure();

// ---- Packing ----
// The directory's files (Dirs false) or subdirectories (Dirs true), in enumeration order.
TStringList GetDirContent(const std::string& DirPath, const std::string& Pattern, bool Dirs,
                          bool AbsoluteMode);
// The files packing takes from DirPath: GetDirContent with the search that matches every
// entry ("<separator>*.*"), full paths or names alone.
TStringList GetDirFiles(const std::string& DirPath, bool AbsoluteMode);
// Packs every file of DirPath into the archive InitJFLForWriting created.
void CreateFullJFLFromDirectory(const std::string& DirPath);
// Rewrites a block of OLen bytes (positions 1..OLen) as a complete chunk sequence and sets
// OLen to its length; shows "Block length=<OLen>".
void JFLCompress(TJFLBlockContent& Block, std::uint8_t& OLen);

}  // namespace JFLFile
