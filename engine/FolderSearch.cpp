/*
 * Searches the archives found for a folder for members whose names fit the query's patterns and,
 * when content is given, whose data holds those bytes. FindInJFLFolder opens one archive after
 * another and hands it to SearchArchive, which picks members from the table before it reads any
 * data. Results and unreadable places go out through the sinks as they arise, so an archive that
 * fails with an EJFLError does not end the search. The two byte helpers turn hex digits or text
 * into bytes to look for.
 */
#include "jfl/FolderSearch.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "ContentSearch.h"
#include "jfl/JFLCommands.h"
#include "jfl/MemberPatterns.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace JFLFile {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the name matches one of the patterns, each made as the file system tells names apart
// (FileNameKey) once for the whole search; none takes every name.
bool Wanted(const std::string& name, const TStringList& patternKeys) {
    if (patternKeys.empty()) return true;
    const std::string key = FileNameKey(name);
    return std::any_of(patternKeys.begin(), patternKeys.end(),
                       [&](const std::string& p) { return MatchesMemberPatternKey(key, p); });
}

std::vector<TJFLFoundMember> SearchArchive(TJFLArchive& archive, const TStringList& patternKeys,
                                           const TJFLByteSearch* needle,
                                           std::vector<std::uint8_t>& work) {
    const TJFLFileEntries& entries = archive.Entries();
    std::vector<TJFLFoundMember> found;
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        std::string name = archive.EntryName(i);
        if (!Wanted(name, patternKeys)) continue;
        const TJFLFileEntry& e = entries[static_cast<std::size_t>(i)];
        TJFLFoundMember m;
        m.Index = i;
        m.StoredName = ConvertJFLFileNameToString(e.Name);
        m.Shown = ShowJFLName(m.StoredName, archive.Names());
        m.Name = std::move(name);
        m.Offset = e.Offset;
        m.Size = e.Size;
        found.push_back(std::move(m));
    }
    // The members are read in the order their data lies in the file, so that the archive is
    // read from its start to its end once, whatever the order of its table.
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Only the indexes are sorted, so found keeps the table's order for the caller. Offsets 900,
    // 100, 500 give the reading order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return found[a].Offset < found[b].Offset;
    });
    TFileStream& stream = archive.Stream();
    for (const std::size_t k : order) {
        TJFLFoundMember& m = found[k];
        // The scan runs without a needle too, as Length and EndedEarly come from it.
        const TJFLMemberScan scan =
            ScanJFLMember(stream, entries[static_cast<std::size_t>(m.Index)], needle, work);
        m.Length = scan.Length;
        m.FirstHit = scan.FirstHit;
        m.EndedEarly = scan.EndedEarly;
    }
    // Erasing waits until the scans are over, because order holds indexes into found.
    if (needle) std::erase_if(found, [](const TJFLFoundMember& m) { return m.FirstHit < 0; });
    return found;
}

}  // namespace

// Blanks may part bytes but not the two digits of one byte: "0D 0a" and "0D0a" both give the bytes
// 13 and 10, while "0D a" throws. Input of nothing but blanks throws as well.
std::string JFLBytesOfHex(const std::string& hex) {
    std::string bytes;
    std::size_t i = 0;
    while (i < hex.size()) {
        if (IsBlank(hex[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < hex.size() && !IsBlank(hex[end])) ++end;
        // Digits are checked before the length, so the -1 of HexDigit never reaches the sum below,
        // and "4g1" is refused for its g.
        for (std::size_t k = i; k < end; ++k)
            if (HexDigit(hex[k]) < 0)
                throw std::invalid_argument(Quoted(hex.substr(k, 1)) + " is no hex digit");
        if ((end - i) % 2 != 0)
            throw std::invalid_argument(Quoted(hex.substr(i, end - i)) +
                                        " is not whole bytes (two hex digits each)");
        for (std::size_t k = i; k < end; k += 2)
            bytes.push_back(static_cast<char>(HexDigit(hex[k]) * 16 + HexDigit(hex[k + 1])));
        i = end;
    }
    if (bytes.empty()) throw std::invalid_argument("no bytes to find");
    return bytes;
}

// With no encoding named, the text's own bytes are taken. Text the encoding cannot express raises
// EJFLError, while empty text is an invalid_argument.
std::string JFLTextBytes(const std::string& text, const TJFLNames& names) {
    if (text.empty()) throw std::invalid_argument("no text to find");
    if (names.Encoding().empty()) return text;
    std::string bytes;
    if (!names.Encode(text, bytes))
        throw EJFLError(Quoted(text) + " cannot be written in " + names.Encoding());
    return bytes;
}

void FindInJFLFolder(const std::string& folder, const TJFLFolderQuery& query,
                     const TJFLNames& names, const TJFLFolderSearchSinks& sinks) {
    const TJFLNameEncoding binding(names);
    const TJFLFolderArchives archives = FindJFLArchives(folder);
    TStringList patternKeys;
    for (const std::string& p : query.Patterns) patternKeys.push_back(FileNameKey(p));
    // Built once and lent to each archive's search; it stays empty for a search by name alone,
    // which SearchArchive sees as a null needle.
    std::optional<TJFLByteSearch> needle;
    if (query.Content) needle.emplace(*query.Content);
    std::vector<std::uint8_t> work;
    // The folders that could not be listed are known before any archive is read.
    if (sinks.Unreadable)
        for (const TJFLUnreadable& u : archives.Unlisted) sinks.Unreadable(u);
    for (const TJFLFolderArchive& a : archives.Archives) {
        ThrowIfInterrupted();
        std::vector<TJFLFoundMember> found;
        try {
            TJFLArchive archive;
            found = ReadJFLArchive(archive, a.Path, names, [&](TJFLArchive& open) {
                return SearchArchive(open, patternKeys, needle ? &*needle : nullptr, work);
            });
        } catch (const EJFLInterrupted&) {
            // An interruption has to leave the loop, not be reported as one more unreadable
            // archive.
            throw;
        } catch (const EJFLError& e) {
            if (sinks.Unreadable) sinks.Unreadable({a.Relative, ExplainedError(e)});
            continue;
        }
        // Called with an empty list when nothing matched. It stands outside the try, so an error
        // raised by the sink is not blamed on the archive.
        if (sinks.Archive) sinks.Archive(a, std::move(found));
    }
}

}  // namespace JFLFile
