// The one open archive: opening for reading or writing, closing, and lookups in its table.
#include <algorithm>
#include <cstring>

#include "JFLFile.h"
#include "LogLine.h"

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

void InitJFLForReading(const std::string& FileName) {
    DiscardJFL();  // a stream left open by a failed command must not lock us out
    auto stream = std::make_unique<TFileStream>(FileName, TFileMode::OpenRead);

    // Too short to hold even the count: not an archive at all, rather than one that lies.
    if (stream->Size() < kCountSize)
        throw EJFLDamagedError(Concat("\"", FileName, "\" is not a JFL archive (",
                                      Plural(stream->Size(), "byte", "bytes"), ")"));
    std::int32_t count = 0;
    stream->Read(&count, sizeof count);
    if (count < 0) {
        TotalFiles = count;
        throw ERangeError();
    }
    // The table has to lie inside the file; a count that claims more is never allocated.
    const std::int64_t room = stream->Size() - kCountSize;
    if (static_cast<std::int64_t>(count) * kEntrySize > room)
        throw EJFLDamagedError("Damaged archive \"" + FileName + "\": its table of " +
                               std::to_string(count) + " entries does not fit in its " +
                               std::to_string(stream->Size()) + " bytes");

    JFLFileEntries.assign(static_cast<std::size_t>(count), TJFLFileEntry{});
    stream->Read(JFLFileEntries.data(), JFLFileEntries.size() * sizeof(TJFLFileEntry));
    TotalFiles = count;
    JFLFileStream = std::move(stream);
    JFLFileName = FileName;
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
        if (ConvertJFLFileNameToString(JFLFileEntries[i].Name) == FileName) return i;
    return -1;
}

}  // namespace JFLFile
