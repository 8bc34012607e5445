/*
 * Translates between table indexes and keys that outlast a new reading of the archive. KeysOf
 * turns indexes into a stored name and its occurrence number; Resolve turns such keys back into
 * indexes of whatever table it is given. ExtractMembers opens the archive itself and resolves the
 * keys against that table before it extracts.
 */
#include "MemberKeys.h"

#include <algorithm>
#include <unordered_map>

#include "WindowPaths.h"
#include "jfl/JFLCommands.h"
#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::TJFLArchive;

// Lists the indexes under each stored name in table order, so Occurrence picks directly from the
// list. If "a.bmp" stands at entries 2 and 7, occurrence 1 is entry 7, and occurrence 2 raises the
// error. One missing key fails the whole call.
std::vector<std::int32_t> Resolve(const TJFLArchive& archive, const std::vector<TMemberKey>& keys) {
    std::unordered_map<std::string, std::vector<std::int32_t>> byName;
    for (std::int32_t i = 0; i < archive.Count(); ++i)
        byName[JFLFile::ConvertJFLFileNameToString(
                   archive.Entries()[static_cast<std::size_t>(i)].Name)]
            .push_back(i);
    std::vector<std::int32_t> entries;
    for (const TMemberKey& key : keys) {
        const auto found = byName.find(key.Stored);
        if (found == byName.end() || key.Occurrence < 0 ||
            static_cast<std::size_t>(key.Occurrence) >= found->second.size())
            throw JFLFile::EJFLError(Concat(JFLFile::Quoted(ShownPath(key.Stored)),
                                            " is no longer a member of ",
                                            JFLFile::Quoted(ShownPath(archive.Path()))));
        entries.push_back(found->second[static_cast<std::size_t>(key.Occurrence)]);
    }
    // Sorting gives table order whatever the order of the keys, and puts duplicates side by side,
    // as std::unique needs to drop them.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::vector<TMemberKey> KeysOf(const JFLFile::TJFLFileEntries& table,
                               const std::vector<std::int32_t>& entries) {
    std::unordered_map<std::string, std::int32_t> seen;
    std::vector<TMemberKey> all;
    all.reserve(table.size());
    for (const JFLFile::TJFLFileEntry& e : table) {
        std::string stored = JFLFile::ConvertJFLFileNameToString(e.Name);
        // Counts from 0 over the whole table, not just the chosen entries; otherwise the second of
        // two equal names, chosen alone, would become occurrence 0.
        const std::int32_t occurrence = seen[stored]++;
        all.push_back({std::move(stored), occurrence});
    }
    std::vector<TMemberKey> keys;
    // Keys follow the order of `entries`, and each index must lie within the table.
    for (const std::int32_t i : entries) keys.push_back(all[static_cast<std::size_t>(i)]);
    return keys;
}

JFLFile::TJFLExtracted ExtractMembers(const std::string& path, const JFLFile::TJFLNames& names,
                                      const std::vector<TMemberKey>& keys,
                                      const std::string& folder, const JFLFile::TJFLSinks& sinks,
                                      std::vector<std::string>* written) {
    TJFLArchive archive;
    return JFLFile::ReadJFLArchive(archive, path, names, [&](TJFLArchive& a) {
        return JFLFile::ExtractJFLEntries(a, Resolve(a, keys), folder, sinks, written);
    });
}

}  // namespace kelvorn_ui
