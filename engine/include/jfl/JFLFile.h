// The archive engine as the main window has always used it: one default archive in module state,
// under the names it has always had, and the routines that open it, work on it and close it,
// reporting to the bound sinks (Reporting.h) and reading names as bound on the calling thread
// (TJFLNameEncoding). Each routine here is the same operation on an archive object
// (TJFLArchive, and the headers included below), applied to the default archive. The engine
// raises every failure as an exception (JFLErrors.h); the brackets below close or discard the
// archive on the way out.
//
// Calling order: one opening routine, one operation, UnInitJFL. The Run...Command routines make
// that bracket and close the archive when the operation fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jfl/ArchiveExtraction.h"
#include "jfl/DescriptionFile.h"
#include "jfl/DirectoryListing.h"
#include "jfl/EntryExtraction.h"
#include "jfl/FileServices.h"
#include "jfl/History.h"
#include "jfl/JFLArchive.h"
#include "jfl/JFLCommands.h"
#include "jfl/JFLErrors.h"
#include "jfl/JFLFormat.h"
#include "jfl/NameEncoding.h"
#include "jfl/Reporting.h"
#include "jfl/StringList.h"
#include "jfl/StructureCheck.h"

namespace JFLFile {

TJFLArchive& DefaultJFLArchive();

// ---- The default archive's state ----
extern std::unique_ptr<TFileStream>& JFLFileStream;  // none while closed
extern TJFLFileEntries& JFLFileEntries;              // as read, or as the packer builds it
extern std::string& JFLFileName;                     // path of the archive last opened or created
extern std::int32_t& TotalFiles;                     // count as read; 0 after creating

// TJFLArchive::OpenForReading, OpenForWriting and OpenForEditing on the default archive, with
// the names bound on this thread.
void InitJFLForReading(const std::string& FileName);
void InitJFLForWriting(const std::string& FileName);
void InitJFLForEditing(const std::string& FileName);
// TJFLArchive::Close and Discard.
void UnInitJFL();
void DiscardJFL();
std::int32_t GetNumberOfEntries();
// Index of the first entry whose name equals FileName (TJFLArchive::IndexByName), or -1.
std::int32_t GetJFLIndexByName(const std::string& FileName);
// The engine as at program start: no archive open (a stream still open is closed, its error
// dropped), an empty table and path, a count of 0, nothing bound.
void ResetJFLEngine();

// ---- The operations on the default archive, reporting to the bound sinks ----
void CreateFullJFLFromDirectory(const std::string& DirPath);
void ExtractFullJFLToDirectory(const std::string& DirPath);
std::string ExtractJFLContentOfFile(const std::string& FileName, const std::string& TargetDir);
TStringList CheckJFLStructure();
TStringList UnifyFileNames();
bool CreateJFLDescriptionInText(const std::string& FileName);
void DescriptionGenerator();

// ---- The main window's commands: the default archive, the bound sinks ----
// InitJFLForWriting(archive), CreateFullJFLFromDirectory(dir), UnInitJFL; a pack over an
// archive is recorded in its history, as PackJFLArchive's is.
void RunPackCommand(const std::string& archive, const std::string& dir);
// InitJFLForReading(archive), ExtractFullJFLToDirectory(dir), UnInitJFL.
void RunUnpackCommand(const std::string& archive, const std::string& dir);
// InitJFLForReading(archive), CheckJFLStructure, UnInitJFL; returns the findings.
TStringList RunCheckCommand(const std::string& archive);

// Runs `operation` on the default archive that `open` opened, closing it on every way out.
template <class Open, class Operation>
auto WithOpenArchive(Open&& open, Operation&& operation) {
    open();
    return RunOnOpenArchive(DefaultJFLArchive(), [&](TJFLArchive&) { return operation(); });
}

}  // namespace JFLFile
