/*
 * Chooses output names so that entries sharing a name do not overwrite each other. NameFor only
 * proposes a name; it counts as taken once the caller passes it to Wrote, so the two calls have to
 * alternate entry by entry.
 */
#include "UnpackNames.h"

#include <algorithm>

#include "LogLine.h"
#include "jfl/Paths.h"

namespace JFLFile {

TUnpackNaming::TUnpackNaming(const TJFLArchive& archive) : archive_(archive) {
    written_.reserve(static_cast<std::size_t>(std::max<std::int32_t>(archive.Count(), 0)));
}

std::string TUnpackNaming::NameFor(const std::string& name) {
    if (!written_.count(FileNameKey(name))) return name;
    // The table's names are gathered only now: most archives never repeat a name.
    if (tableNames_.empty())
        for (std::int32_t i = 0; i < archive_.Count(); ++i)
            tableNames_.insert(FileNameKey(archive_.EntryName(i)));
    const std::string file = ExtractFileName(name);
    // Cutting by length keeps the separator in dir, so a repeated "a/x.txt" tries "a/0_x.txt",
    // then "a/1_x.txt".
    const std::string dir = name.substr(0, name.size() - file.size());
    for (std::uint64_t k = 0;; ++k) {
        std::string candidate = Concat(dir, k, "_", file);
        const std::string key = FileNameKey(candidate);
        // Table names are avoided even when not written yet, because a later entry may still need
        // its own.
        if (!tableNames_.count(key) && !written_.count(key)) return candidate;
    }
}

void TUnpackNaming::Wrote(const std::string& outName) {
    written_.insert(FileNameKey(outName));
}

TStringList UnpackFileNames(const TJFLArchive& archive) {
    TUnpackNaming naming(archive);
    TStringList names;
    names.reserve(static_cast<std::size_t>(std::max<std::int32_t>(archive.Count(), 0)));
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        std::string outName = naming.NameFor(archive.EntryName(i));
        if (UnsafeNameReason(outName).empty()) naming.Wrote(outName);
        names.push_back(std::move(outName));
    }
    return names;
}

}  // namespace JFLFile
