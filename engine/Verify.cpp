/*
 * Compares an archive with a directory without unpacking it to disk. Each entry is given the name
 * unpacking would use, then decoded straight into a TComparer that reads the matching file
 * alongside. An entry ends up either counted as equal or with one finding, and files that no entry
 * claimed are added last.
 */
#include "jfl/Verify.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "LogLine.h"
#include "UnpackNames.h"
#include "jfl/DirectoryListing.h"
#include "jfl/EntryReading.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// Takes a member's decoded output chunk by chunk and compares it with the file's bytes at the
// same place, until the first difference.
class TComparer {
  public:
    explicit TComparer(TFileStream& file) : file_(file) {}

    // A chunk may hold at most kMaxChunkOutput bytes, the size of the local buffer. When the file
    // ends inside the chunk, got is below n and the difference falls where the file stops. If 100
    // bytes matched before and 5 match here, the offset is 105.
    void operator()(const std::uint8_t* bytes, std::size_t n) {
        if (firstDifference_ < 0) {
            std::uint8_t theirs[kMaxChunkOutput];
            const std::size_t got = file_.Read(theirs, n);
            const std::size_t same =
                static_cast<std::size_t>(std::mismatch(bytes, bytes + got, theirs).first - bytes);
            if (same < n) firstDifference_ = length_ + static_cast<std::int64_t>(same);
        }
        // Counted even after a difference, when the file is no longer read, because the report
        // gives the member's full length.
        length_ += static_cast<std::int64_t>(n);
    }

    std::int64_t Length() const { return length_; }
    // The first differing offset once the member has been decoded, or -1 when all are equal.
    std::int64_t FirstDifference() const {
        if (firstDifference_ >= 0) return firstDifference_;
        // A file shorter than the member has already shown a difference by now, so this catches
        // the longer one: a 10-byte member against a 12-byte file differs at 10.
        return file_.Size() != length_ ? length_ : -1;
    }

  private:
    TFileStream& file_;
    std::int64_t length_ = 0;
    std::int64_t firstDifference_ = -1;
};

// The entry, and the name it was unpacked under when that is another.
std::string UnpackedLabel(std::int32_t i, const std::string& name, const std::string& outName) {
    std::string label = EntryLabel(i, name);
    if (outName != name) label += Concat(" (unpacked as \"", outName, "\")");
    return label;
}

std::string Bytes(std::int64_t n) {
    return Concat(n, n == 1 ? " byte" : " bytes");
}

}  // namespace

TJFLVerifyResult VerifyJFLAgainstDirectory(TJFLArchive& jfl, const std::string& DirPath) {
    if (!DirectoryExists(DirPath)) throw EJFLError("\"" + DirPath + "\" is not a directory");
    using K = TJFLVerifyFinding;
    TJFLVerifyResult result;
    const TStringList files = GetDirFiles(DirPath, false);
    const std::unordered_set<std::string> present(files.begin(), files.end());
    result.Files = static_cast<std::int32_t>(files.size());

    // Taken from the unpacking rules, so that a repeated name is compared with the numbered file
    // written for it and not with the first entry's file.
    const TStringList outNames = UnpackFileNames(jfl);
    std::unordered_set<std::string> claimed;
    TFileStream& archive = jfl.ReadingStream();
    result.Entries = jfl.Count();
    for (std::int32_t i = 0; i < jfl.Count(); ++i) {
        const TJFLFileEntry& e = jfl.Entries()[static_cast<std::size_t>(i)];
        const std::string& outName = outNames[static_cast<std::size_t>(i)];
        const std::string label = UnpackedLabel(i, jfl.EntryName(i), outName);
        const std::string path = JoinPath(DirPath, outName);
        auto finding = [&](K::TKind kind, const std::string& what, std::int64_t at = 0) {
            result.Findings.push_back({kind, i, outName, at, label + ": " + what});
        };

        // Checked before the path is opened, so an unsafe name is never followed out of the
        // directory. The name is not claimed either.
        const std::string unsafe = UnsafeNameReason(outName);
        if (!unsafe.empty()) {
            finding(K::kNotComparable, "not comparable, unsafe name (" + unsafe + ")");
            continue;
        }
        // Claimed before the file is looked at, so that one which is unreadable or differs is not
        // reported a second time as extra.
        claimed.insert(outName);
        if (!present.count(outName)) {
            finding(K::kMissing, "no file \"" + path + "\"");
            continue;
        }
        std::unique_ptr<TFileStream> file;
        try {
            // Only a failure to open becomes a finding; other errors, such as one from reading the
            // archive, end the whole comparison.
            file = std::make_unique<TFileStream>(path, TFileMode::OpenRead);
        } catch (const EFOpenError& error) {
            finding(K::kUnreadable, error.what());
            continue;
        }
        TComparer compare(*file);
        const TDecodeResult decoded = DecodeJFLEntry(archive, e, compare);
        // Tested before the comparison's result is used, since a member cut short would show a
        // difference that says nothing about the file.
        if (decoded.EndedEarly) {
            finding(K::kEndsEarly, Concat("its data runs past the end of the archive at position ",
                                          archive.Position()));
            continue;
        }
        const std::int64_t at = compare.FirstDifference();
        if (at < 0) {
            ++result.Equal;
            continue;
        }
        finding(K::kDiffers,
                Concat("first difference at byte ", at, " (member ", Bytes(compare.Length()),
                       ", file \"", path, "\" ", Bytes(file->Size()), ")"),
                at);
    }

    // Extra files have no entry, hence the index -1.
    for (const std::string& name : files)
        if (!claimed.count(name))
            result.Findings.push_back(
                {K::kExtra, -1, name, 0,
                 Concat("\"", JoinPath(DirPath, name), "\" is not in the archive")});
    return result;
}

}  // namespace JFLFile
