// The engine's default archive: the one archive that the routines of the main window's
// commands work on, kept in module state under the names it has always had, opened with the
// names bound on the calling thread (TJFLNameEncoding) and reporting to the bound sinks
// (Reporting.h). Each routine here is the default archive's TJFLArchive operation.
//
// Calling order: one opening routine, one operation, UnInitJFL. The Run...Command helpers
// (JFLCommands.h) make that bracket and close the archive when the operation fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "FileServices.h"
#include "JFLArchive.h"
#include "JFLFormat.h"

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
// Index of the first entry whose name equals FileName byte for byte, or -1.
std::int32_t GetJFLIndexByName(const std::string& FileName);
// The engine as at program start: no archive open (a stream still open is closed, its error
// dropped), an empty table and path, a count of 0, nothing bound.
void ResetJFLEngine();

}  // namespace JFLFile
