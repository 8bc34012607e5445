/*
 * Offers the engine as plain functions on one default archive, for callers that do not carry an
 * archive object. Each function passes that archive, with the bound names or sinks where needed,
 * to the archive's methods or to the overload that takes an archive. The global references and the
 * default archive share one state, so a change through either is seen by the other.
 */
#include "jfl/JFLFile.h"

#include "DirectoryPacking.h"
#include "HistoryRecording.h"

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
    // Built on the first call, and borrows the state that the references above are bound to.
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
    // This is the count as the table gave it, so it can be negative after an opening that failed
    // with ERangeError.
    return TotalFiles;
}

std::int32_t GetJFLIndexByName(const std::string& FileName) {
    return DefaultJFLArchive().IndexByName(FileName);
}

void ResetJFLEngine() {
    // Besides dropping an open stream, this forgets the table, the file name and the names'
    // encoding; the sinks are unbound separately because the archive does not hold them.
    DefaultJFLArchive().Reset();
    BindJFLSinks({});
}

void ExtractFullJFLToDirectory(const std::string& DirPath) {
    ExtractFullJFLToDirectory(DefaultJFLArchive(), DirPath, BoundJFLSinks());
}

TStringList UnifyFileNames() {
    return UnifyFileNames(DefaultJFLArchive());
}

bool CreateJFLDescriptionInText(const std::string& FileName) {
    return CreateJFLDescriptionInText(DefaultJFLArchive(), FileName);
}

void DescriptionGenerator() {
    DescriptionGenerator(DefaultJFLArchive(), BoundJFLSinks());
}

void CreateFullJFLFromDirectory(const std::string& DirPath) {
    CreateFullJFLFromDirectory(DefaultJFLArchive(), DirPath, BoundJFLSinks());
}

std::string ExtractJFLContentOfFile(const std::string& FileName, const std::string& TargetDir) {
    return ExtractJFLContentOfFile(DefaultJFLArchive(), FileName, TargetDir, BoundJFLSinks());
}

TStringList CheckJFLStructure() {
    return CheckJFLStructure(DefaultJFLArchive());
}

// WithOpenArchive is not used here because it ends in a plain Close, while a pack has to end
// through CloseRecordedJFLArchive.
void RunPackCommand(const std::string& archive, const std::string& dir) {
    InitJFLForWriting(archive);
    TJFLArchive& packed = DefaultJFLArchive();
    try {
        CreateFullJFLFromDirectory(dir);
        CloseRecordedJFLArchive(packed, {"pack", BoundJFLNames().Encoding(), {}}, {},
                                BoundJFLSinks());
    } catch (...) {
        packed.Discard();
        throw;
    }
}

void RunUnpackCommand(const std::string& archive, const std::string& dir) {
    // The opening runs outside the helper's try block; if it fails, the error passes straight on
    // and no stream is left open.
    WithOpenArchive([&] { InitJFLForReading(archive); }, [&] { ExtractFullJFLToDirectory(dir); });
}

TStringList RunCheckCommand(const std::string& archive) {
    return WithOpenArchive([&] { InitJFLForReading(archive); }, [] { return CheckJFLStructure(); });
}

}  // namespace JFLFile
