#include "jfl/FolderSearch.h"

#include <algorithm>
#include <numeric>

#include "ContentSearch.h"
#include "jfl/JFLCommands.h"
#include "jfl/MemberPatterns.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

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
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return found[a].Offset < found[b].Offset;
    });
    TFileStream& stream = archive.Stream();
    for (const std::size_t k : order) {
        TJFLFoundMember& m = found[k];
        const TJFLMemberScan scan =
            ScanJFLMember(stream, entries[static_cast<std::size_t>(m.Index)], needle, work);
        m.Length = scan.Length;
        m.FirstHit = scan.FirstHit;
        m.EndedEarly = scan.EndedEarly;
    }
    if (needle) std::erase_if(found, [](const TJFLFoundMember& m) { return m.FirstHit < 0; });
    return found;
}

}  // namespace

void FindInJFLFolder(const std::string& folder, const TJFLFolderQuery& query,
                     const TJFLNames& names, const TJFLFolderSearchSinks& sinks) {
    const TJFLNameEncoding binding(names);
    const TJFLFolderArchives archives = FindJFLArchives(folder);
    TStringList patternKeys;
    for (const std::string& p : query.Patterns) patternKeys.push_back(FileNameKey(p));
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
            throw;
        } catch (const EJFLError& e) {
            if (sinks.Unreadable) sinks.Unreadable({a.Relative, ExplainedError(e)});
            continue;
        }
        if (sinks.Archive) sinks.Archive(a, std::move(found));
    }
}

}  // namespace JFLFile
