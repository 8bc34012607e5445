// The table is written only once every member is in, so an archive whose packing failed keeps
// an all-zero table and cannot pass for a whole one.
#include "DirectoryPacking.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "LogLine.h"
#include "Platform.h"
#include "RLECompressor.h"
#include "jfl/DirectoryListing.h"
#include "jfl/JFLArchive.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// The per-file bar moves after this many bytes of a member, and once more at its end.
constexpr std::int64_t kFileBarStep = 64 * 1024;

// Members whose names end in one of these are stored plainly while only bitmaps are to be
// compressed. The test is exact: case matters.
bool IsPlainUnderBitmapsOnly(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    return tail == ".txt" || tail == ".ifc";
}

// A byte count as a progress value: its low 32 bits.
std::int32_t BarValue(std::int64_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

void WriteZeros(TFileStream& archive, std::int64_t n) {
    static constexpr std::uint8_t kZeros[4096]{};
    while (n > 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::int64_t>(n, sizeof kZeros));
        archive.Write(kZeros, take);
        n -= static_cast<std::int64_t>(take);
    }
}

inline void CopyBlock(std::uint8_t* to, const std::uint8_t* from, std::uint8_t length) {
    WithBlockLength(length, [&](std::size_t len) { std::memcpy(to, from, len); });
}

// Streams one member into the archive as chunks, one block at a time. Whether a block is compressed
// is decided for each block from the options as they are at that moment.
void PackMember(TMemberReadAhead& member, std::int64_t size, const std::string& name,
                TFileStream& archive, const TJFLSinks& sinks, std::int64_t sizeLimit) {
    const bool plainUnderBitmapsOnly = IsPlainUnderBitmapsOnly(name);
    TJFLBlockContent block;
    std::int64_t done = 0;
    std::int64_t barShownAt = 0;
    TJFLProgressBar* const bar = sinks.PerFile;
    std::int64_t nextBarStep = bar ? kFileBarStep : std::numeric_limits<std::int64_t>::max();
    while (done < size) {
        std::uint8_t length =
            static_cast<std::uint8_t>(std::min<std::int64_t>(kMaxBlockLen, size - done));
        // The block where it lies in the member's buffer, else read into the block buffer.
        const std::uint8_t* data = member.ReadSpan(length);
        if (!data) {
            const std::size_t got = member.Read(block.Bytes, length);
            if (got != length)
                throw EJFLError(Concat("File \"", member.Path(), "\" ended after ", done + got,
                                       " of its ", size, " bytes while it was being packed"));
            data = block.Bytes;
        }
        done += length;

        const TJFLOptions& options = OptionsOf(sinks);
        if (options.RLECompression() && !(plainUnderBitmapsOnly && options.CompressOnlyBitmaps())) {
            if (data != block.Bytes) CopyBlock(block.Bytes, data, length);
            JFLCompress(block, length, sinks.Messages);  // a complete chunk sequence of its own
            if (archive.Position() + length > sizeLimit)
                RaiseJFLTooLarge(archive.Path(), sizeLimit, Quoted(member.Path()));
            archive.Write(block.Bytes, length);
        } else {
            if (archive.Position() + 1 + length > sizeLimit)
                RaiseJFLTooLarge(archive.Path(), sizeLimit, Quoted(member.Path()));
            // Framed straight into the archive's buffer when it has the room.
            if (std::uint8_t* chunk = archive.WriteSpan(1u + length)) {
                chunk[0] = LiteralControlByte(length);
                CopyBlock(chunk + 1, data, length);
            } else {
                archive.WriteByte(LiteralControlByte(length));
                archive.Write(data, length);
            }
        }

        if (done >= nextBarStep) {
            bar->SetPosition(BarValue(done));
            barShownAt = done;
            nextBarStep = done + kFileBarStep;
        }
    }
    if (bar && barShownAt != done) bar->SetPosition(BarValue(done));
}

// Opens the next member. The archive's own item fails as any member that cannot be opened
// does, but not as one that another program holds: it is held by this very pack.
std::int64_t OpenMember(TMemberReadAhead& members, const TFileStream& archive) {
    try {
        return members.OpenNext();
    } catch (const EFOpenError&) {
        if (platform::SameFile(members.Path(), archive.Path())) throw EFOpenError(members.Path());
        throw;
    }
}

}  // namespace

[[noreturn]] void RaiseJFLTooLarge(const std::string& archivePath, std::int64_t limit,
                                   std::string_view what) {
    throw EJFLError(Concat("Archive \"", archivePath, "\" would grow past ", limit,
                           " bytes, the most a JFL archive can hold (its positions are signed "
                           "32-bit), at ",
                           what));
}

void PackJFLMember(TJFLArchive& archive, TMemberReadAhead& members, const std::string& path,
                   TJFLFileEntry& entry, const TJFLSinks& sinks, std::int64_t SizeLimit) {
    TFileStream& stream = archive.Stream();
    Log(sinks, " <<<< ", path, " >>>>");
    const std::int64_t size = OpenMember(members, stream);
    Log(sinks, " Original Length:", size);

    entry.Offset = static_cast<std::int32_t>(stream.Position());
    if (sinks.PerFile) {
        sinks.PerFile->SetMin(0);
        sinks.PerFile->SetMax(BarValue(size));
        sinks.PerFile->SetPosition(0);
    }
    const std::string name = archive.Names().EntryName(entry);
    PackMember(members, size, name, stream, sinks, SizeLimit);
    entry.Size = static_cast<std::int32_t>(stream.Position() - entry.Offset - 1);

    Log(sinks, "Name:", name);
    Log(sinks, "Offset:", entry.Offset);
    Log(sinks, "Size:", entry.Size);
}

void PackDirectoryIntoJFL(TJFLArchive& archive, const std::string& DirPath, const TJFLSinks& sinks,
                          std::int64_t SizeLimit) {
    TStringList files = GetDirFiles(DirPath, true);
    if (archive.IsOpen()) {
        TFileStream& stream = archive.Stream();
        // The archive's new version is written beside it: where it has a name, it is no member.
        // The listing holds it under the very name it was created with.
        const std::string& newVersion = stream.NewVersionPath();
        if (!newVersion.empty() && platform::SameFile(ExtractFileDir(newVersion), DirPath)) {
            const std::string name = ExtractFileName(newVersion);
            std::erase_if(files, [&](const std::string& f) { return ExtractFileName(f) == name; });
        }
        // An archive inside the folder it packs is a member of itself, which it cannot be:
        // packing stops at it. One that existed before is listed and found held; a new one is
        // not there yet, so it stands last.
        const std::string& path = stream.Path();
        if (!stream.Original() && platform::SameFile(ExtractFileDir(path), DirPath))
            files.push_back(JoinPath(DirPath, ExtractFileName(path)));
    }
    PackJFLFiles(archive, files, sinks, SizeLimit);
}

void PackJFLFiles(TJFLArchive& archive, const TStringList& FileNames, const TJFLSinks& sinks,
                  std::int64_t SizeLimit) {
    if (!archive.IsOpen()) throw EJFLError("No archive is open for writing");
    archive.Names().RequireStorable(FileNames);  // before the archive holds a byte
    TFileStream& stream = archive.Stream();

    const std::int64_t count = static_cast<std::int64_t>(FileNames.size());
    if (DataStart(count) > SizeLimit)
        RaiseJFLTooLarge(archive.Path(), SizeLimit, Concat("its table of ", count, " entries"));
    const std::int32_t N = static_cast<std::int32_t>(count);

    TJFLFileEntries& entries = archive.Entries();
    entries.assign(FileNames.size(), TJFLFileEntry{});
    stream.Seek(0);
    stream.Write(&N, sizeof N);
    WriteZeros(stream, DataStart(count) - kCountSize);
    Log(sinks, "Position:", stream.Size(), ",Filenames count:", N);
    if (sinks.Overall) {
        sinks.Overall->SetMin(0);
        sinks.Overall->SetMax(N - 1);
    }

    TMemberReadAhead members(FileNames);
    for (std::int32_t T = 0; T < N; ++T) {
        const std::string& path = FileNames[static_cast<std::size_t>(T)];
        if (sinks.Overall) sinks.Overall->SetPosition(T);
        TJFLFileEntry& entry = entries[static_cast<std::size_t>(T)];
        entry.Name = archive.Names().Stored(ExtractFileName(path));
        PackJFLMember(archive, members, path, entry, sinks, SizeLimit);
    }

    stream.Seek(kCountSize);
    stream.Write(entries.data(), entries.size() * sizeof(TJFLFileEntry));
}

void CreateFullJFLFromDirectory(TJFLArchive& archive, const std::string& DirPath,
                                const TJFLSinks& sinks) {
    PackDirectoryIntoJFL(archive, DirPath, sinks, kMaxArchiveSize);
}

}  // namespace JFLFile
