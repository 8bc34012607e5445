// The one open archive: opening for reading or writing, closing, and lookups in its table.
#include <algorithm>
#include <cstring>

#include "JFLFile.h"
#include "LogLine.h"
#include "NameEncoding.h"

namespace JFLFile {

std::unique_ptr<TFileStream> JFLFileStream;
TJFLFileEntries JFLFileEntries;
std::string JFLFileName;
std::int32_t TotalFiles = 0;

std::string ConvertJFLFileNameToString(TJFLFileName C) {
    const void* nul = std::memchr(C.data(), 0, C.size());
    const std::size_t len = nul ? static_cast<const char*>(nul) - C.data() : C.size();
    return std::string(C.data(), len);
}

TJFLFileName MakeJFLFileName(std::string_view name) {
    TJFLFileName field{};
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), field.size()));
    return field;
}

TJFLFileEntries ReadJFLTable(TFileStream& stream, std::int32_t& count) {
    count = 0;
    // Too short to hold even the count: not an archive at all, rather than one that lies.
    if (stream.Size() < kCountSize)
        throw EJFLDamagedError(Concat("\"", stream.Path(), "\" is not a JFL archive (",
                                      Plural(stream.Size(), "byte", "bytes"), ")"));
    stream.Seek(0);
    stream.Read(&count, sizeof count);
    if (count < 0) throw ERangeError();
    // The table has to lie inside the file; a count that claims more is never allocated.
    const std::int64_t room = stream.Size() - kCountSize;
    if (static_cast<std::int64_t>(count) * kEntrySize > room)
        throw EJFLDamagedError("Damaged archive \"" + stream.Path() + "\": its table of " +
                               std::to_string(count) + " entries does not fit in its " +
                               std::to_string(stream.Size()) + " bytes");

    TJFLFileEntries entries(static_cast<std::size_t>(count));
    stream.Read(entries.data(), entries.size() * sizeof(TJFLFileEntry));
    RequireJFLTextNames(entries, stream.Path());
    return entries;
}

namespace {

// Loads the count and the table from `stream` into TotalFiles and JFLFileEntries.
void LoadJFLTable(TFileStream& stream) {
    std::int32_t count = 0;
    try {
        JFLFileEntries = ReadJFLTable(stream, count);
    } catch (const ERangeError&) {
        TotalFiles = count;
        throw;
    }
    TotalFiles = count;
}

}  // namespace

void InitJFLForReading(const std::string& FileName) {
    DiscardJFL();  // a stream left open by a failed command must not lock us out
    auto stream = std::make_unique<TFileStream>(FileName, TFileMode::OpenRead);
    LoadJFLTable(*stream);
    JFLFileStream = std::move(stream);
    JFLFileName = FileName;
}

void InitJFLForEditing(const std::string& FileName) {
    DiscardJFL();
    auto stream = std::make_unique<TFileStream>(FileName, TFileMode::Replace);
    TFileStream* original = stream->Original();
    if (!original) throw EFOpenError(FileName);  // nothing to edit; the new version is dropped
    LoadJFLTable(*original);
    JFLFileStream = std::move(stream);
    JFLFileName = FileName;
}

TFileStream& JFLReadingStream() {
    TFileStream* original = JFLFileStream->Original();
    return original ? *original : *JFLFileStream;
}

void InitJFLForWriting(const std::string& FileName) {
    DiscardJFL();
    JFLFileStream = std::make_unique<TFileStream>(FileName, TFileMode::Replace);
    TotalFiles = 0;
    JFLFileEntries.clear();
    JFLFileName = FileName;
}

void UnInitJFL() {
    if (!JFLFileStream) return;
    std::unique_ptr<TFileStream> stream = std::move(JFLFileStream);
    stream->Close();
}

void DiscardJFL() {
    if (!JFLFileStream) return;
    std::unique_ptr<TFileStream> stream = std::move(JFLFileStream);
    stream->Discard();
}

void ResetJFLEngine() {
    DiscardJFL();  // a stream left by a failed command: nothing of it is kept
    TJFLFileEntries().swap(JFLFileEntries);
    JFLFileName.clear();
    TotalFiles = 0;
    BindJFLSinks({});
}

std::int32_t GetNumberOfEntries() {
    return TotalFiles;
}

std::int32_t GetJFLIndexByName(const std::string& FileName) {
    const std::int32_t n = GetNumberOfEntries();
    for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(JFLFileEntries.size()); ++i)
        if (JFLEntryName(JFLFileEntries[i]) == FileName) return i;
    return -1;
}

}  // namespace JFLFile
