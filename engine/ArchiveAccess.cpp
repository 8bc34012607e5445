/*
 * Routes free functions to one shared archive object built over a module-level state, whose fields
 * are also exposed as references. The opening calls use the names bound at that moment, so binding
 * has to come first.
 */
#include "ArchiveAccess.h"

#include "NameEncoding.h"
#include "Reporting.h"

namespace JFLFile {

namespace {
TJFLArchiveState defaultState;
}  // namespace

// Bound to members of a namespace-scope object: constant-initialised, so usable from anywhere.
std::unique_ptr<TFileStream>& JFLFileStream = defaultState.JFLFileStream;
TJFLFileEntries& JFLFileEntries = defaultState.JFLFileEntries;
std::string& JFLFileName = defaultState.JFLFileName;
std::int32_t& TotalFiles = defaultState.TotalFiles;

TJFLArchive& DefaultJFLArchive() {
    static TJFLArchive archive(defaultState);
    return archive;
}

void InitJFLForReading(const std::string& FileName) {
    DefaultJFLArchive().OpenForReading(FileName, BoundJFLNames());
}

void InitJFLForWriting(const std::string& FileName) {
    DefaultJFLArchive().OpenForWriting(FileName, BoundJFLNames());
}

void InitJFLForEditing(const std::string& FileName) {
    DefaultJFLArchive().OpenForEditing(FileName, BoundJFLNames());
}

void UnInitJFL() {
    DefaultJFLArchive().Close();
}

void DiscardJFL() {
    DefaultJFLArchive().Discard();
}

std::int32_t GetNumberOfEntries() {
    // The count kept in the state, not the size of JFLFileEntries: after creating an archive it is
    // 0 even while the packer fills the table.
    return TotalFiles;
}

std::int32_t GetJFLIndexByName(const std::string& FileName) {
    return DefaultJFLArchive().IndexByName(FileName);
}

void ResetJFLEngine() {
    // The archive is reset while the sinks are still bound; they are unbound last.
    DefaultJFLArchive().Reset();
    BindJFLSinks({});
}

}  // namespace JFLFile
