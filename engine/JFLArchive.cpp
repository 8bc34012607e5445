/*
 * Opens an archive to read, edit or write it and keeps its table, name and stream in a state that
 * the object owns or borrows. Reading and editing both go through Load, which checks the table
 * against the file's size and remembers the file's stamp; Reopen and ChangedOnDisk later compare
 * the file with that stamp. Every opening first discards a stream left over. A new version ends
 * with Close, or with Discard, which drops it and is also what the destructor does.
 */
#include "jfl/JFLArchive.h"

#include <cstring>

#include "LogLine.h"
#include "Platform.h"
#include "jfl/JFLErrors.h"

namespace JFLFile {

// A name that fills the whole field has no terminating zero, so the search is bounded by the
// field's size. Bytes after the first zero are ignored: 'a', 'b', 0, 'x' gives "ab".
std::string ConvertJFLFileNameToString(TJFLFileName C) {
    const void* nul = std::memchr(C.data(), 0, C.size());
    const std::size_t len = nul ? static_cast<const char*>(nul) - C.data() : C.size();
    return std::string(C.data(), len);
}

// A longer name is cut to the field's size without an error; a shorter one is padded with zeros.
TJFLFileName MakeJFLFileName(std::string_view name) {
    TJFLFileName field{};
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), field.size()));
    return field;
}

// The count is handed out even when it is negative and ERangeError is raised, because Load stores
// it in that case too.
TJFLFileEntries ReadJFLTable(TFileStream& stream, std::int32_t& count, const TJFLNames& names) {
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
    // The count is widened before multiplying, so a huge one cannot overflow 32 bits and slip past
    // the check. A table that ends exactly at the end of the file is accepted.
    if (static_cast<std::int64_t>(count) * kEntrySize > room)
        throw EJFLDamagedError("Damaged archive \"" + stream.Path() + "\": its table of " +
                               std::to_string(count) + " entries does not fit in its " +
                               std::to_string(stream.Size()) + " bytes");

    TJFLFileEntries entries(static_cast<std::size_t>(count));
    stream.Read(entries.data(), entries.size() * sizeof(TJFLFileEntry));
    names.RequireText(entries, stream.Path());
    return entries;
}

TJFLArchive::TJFLArchive() : own_(std::make_unique<TJFLArchiveState>()), state_(own_.get()) {}

// The borrowed state must outlive this object, whose destructor still uses it.
TJFLArchive::TJFLArchive(TJFLArchiveState& state) : state_(&state) {}

TJFLArchive::~TJFLArchive() {
    Discard();
}

void TJFLArchive::Load(TFileStream& stream) {
    std::int32_t count = 0;
    try {
        state_->JFLFileEntries = ReadJFLTable(stream, count, names_);
    } catch (const ERangeError&) {
        // Only the count is replaced here; the entries stay those of the earlier table, so the two
        // can disagree after this error.
        state_->TotalFiles = count;
        throw;
    }
    state_->TotalFiles = count;
    if (!stream.Stamp(stamp_)) stamp_ = {};
}

void TJFLArchive::OpenForReading(const std::string& path, const TJFLNames& names) {
    Discard();  // a stream left open by a failed command must not lock us out
    // The stream stays local until the table is loaded, so a failed load closes the file and
    // leaves the archive not open.
    auto stream = std::make_unique<TFileStream>(path, TFileMode::OpenRead);
    names_ = names;
    Load(*stream);
    state_->JFLFileStream = std::move(stream);
    state_->JFLFileName = path;
}

void TJFLArchive::OpenForEditing(const std::string& path, const TJFLNames& names) {
    Discard();
    auto stream = std::make_unique<TFileStream>(path, TFileMode::Replace);
    TFileStream* original = stream->Original();
    if (!original) throw EFOpenError(path);  // nothing to edit; the new version is dropped
    names_ = names;
    // The table comes from the version being replaced; the stream itself takes the new one.
    Load(*original);
    notKept_ = stream->OwnerOrGroupNotKept();
    state_->JFLFileStream = std::move(stream);
    state_->JFLFileName = path;
}

void TJFLArchive::OpenForWriting(const std::string& path, const TJFLNames& names) {
    Discard();
    state_->JFLFileStream = std::make_unique<TFileStream>(path, TFileMode::Replace);
    notKept_ = state_->JFLFileStream->OwnerOrGroupNotKept();
    names_ = names;
    state_->TotalFiles = 0;
    state_->JFLFileEntries.clear();
    state_->JFLFileName = path;
    stamp_ = {};
}

void TJFLArchive::Reopen() {
    Discard();
    auto stream = std::make_unique<TFileStream>(state_->JFLFileName, TFileMode::OpenRead);
    platform::TFileStamp now;
    // The table in memory is used again without being read, so its offsets hold only if the stamp
    // is unchanged. The stamp is taken from the opened stream, hence from the very file that will
    // be read.
    if (!stream->Stamp(now) || now != stamp_) throw EJFLArchiveChanged(state_->JFLFileName);
    state_->JFLFileStream = std::move(stream);
}

bool TJFLArchive::ChangedOnDisk() const {
    platform::TFileStamp now;
    return !platform::StampAt(state_->JFLFileName, now) || now != stamp_;
}

TFileStream& TJFLArchive::Stream() {
    if (!state_->JFLFileStream) throw EJFLError("No archive is open");
    return *state_->JFLFileStream;
}

TFileStream& TJFLArchive::ReadingStream() {
    TFileStream& stream = Stream();
    TFileStream* original = stream.Original();
    return original ? *original : stream;
}

void TJFLArchive::Close() {
    if (!state_->JFLFileStream) return;
    // Taking the stream out first leaves the archive closed even if closing raises an error; a
    // Discard in the caller's handler then does nothing.
    std::unique_ptr<TFileStream> stream = std::move(state_->JFLFileStream);
    placed_ = {};
    stream->Close();
    if (!stream->Placed(placed_)) placed_ = {};
}

void TJFLArchive::Discard() {
    if (!state_->JFLFileStream) return;
    std::unique_ptr<TFileStream> stream = std::move(state_->JFLFileStream);
    stream->Discard();
}

void TJFLArchive::Reset() {
    Discard();  // a stream left by a failed command: nothing of it is kept
    // Swapping with an empty table frees its memory, which clear() would keep.
    TJFLFileEntries().swap(state_->JFLFileEntries);
    state_->JFLFileName.clear();
    state_->TotalFiles = 0;
    names_ = TJFLNames();
    stamp_ = {};
}

std::string TJFLArchive::EntryName(std::int32_t i) const {
    return names_.EntryName(state_->JFLFileEntries[static_cast<std::size_t>(i)]);
}

std::int32_t TJFLArchive::IndexByName(const std::string& name) const {
    const std::int32_t n = Count();
    // Bounded by both the count and the table, since they can differ after a failed load. With
    // duplicate names the first index wins.
    for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(Entries().size()); ++i)
        if (EntryName(i) == name) return i;
    return -1;
}

}  // namespace JFLFile
