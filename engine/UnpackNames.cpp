#include "UnpackNames.h"

#include <algorithm>

#include "LogLine.h"
#include "NameEncoding.h"
#include "Paths.h"

namespace JFLFile {

TUnpackNaming::TUnpackNaming() {
    written_.reserve(static_cast<std::size_t>(std::max<std::int32_t>(TotalFiles, 0)));
}

std::string TUnpackNaming::NameFor(const std::string& name) {
    if (!written_.count(FileNameKey(name))) return name;
    // The table's names are gathered only now: most archives never repeat a name.
    if (tableNames_.empty())
        for (std::int32_t i = 0; i < TotalFiles; ++i)
            tableNames_.insert(FileNameKey(JFLEntryName(JFLFileEntries[i])));
    const std::string file = ExtractFileName(name);
    const std::string dir = name.substr(0, name.size() - file.size());
    for (std::uint64_t k = 0;; ++k) {
        std::string candidate = Concat(dir, k, "_", file);
        const std::string key = FileNameKey(candidate);
        if (!tableNames_.count(key) && !written_.count(key)) return candidate;
    }
}

void TUnpackNaming::Wrote(const std::string& outName) {
    written_.insert(FileNameKey(outName));
}

TStringList UnpackFileNames() {
    TUnpackNaming naming;
    TStringList names;
    names.reserve(static_cast<std::size_t>(TotalFiles));
    for (std::int32_t i = 0; i < TotalFiles; ++i) {
        std::string outName = naming.NameFor(JFLEntryName(JFLFileEntries[i]));
        if (UnsafeNameReason(outName).empty()) naming.Wrote(outName);
        names.push_back(std::move(outName));
    }
    return names;
}

}  // namespace JFLFile
