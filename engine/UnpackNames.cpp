#include "UnpackNames.h"

#include "LogLine.h"
#include "Paths.h"

namespace JFLFile {

TUnpackNaming::TUnpackNaming() {
    for (std::int32_t i = 0; i < TotalFiles; ++i)
        tableNames_.insert(ConvertJFLFileNameToString(JFLFileEntries[i].Name));
}

std::string TUnpackNaming::NameFor(const std::string& name) const {
    if (!written_.count(name)) return name;
    const std::size_t cut = name.find_last_of(PathDelim);
    const std::string dir = cut == std::string::npos ? "" : name.substr(0, cut + 1);
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    for (std::uint64_t k = 0;; ++k) {
        std::string candidate = Concat(dir, k, "_", file);
        if (!tableNames_.count(candidate) && !written_.count(candidate)) return candidate;
    }
}

void TUnpackNaming::Wrote(const std::string& outName) {
    written_.insert(outName);
}

TStringList UnpackFileNames() {
    TUnpackNaming naming;
    TStringList names;
    names.reserve(static_cast<std::size_t>(TotalFiles));
    for (std::int32_t i = 0; i < TotalFiles; ++i) {
        std::string outName = naming.NameFor(ConvertJFLFileNameToString(JFLFileEntries[i].Name));
        if (UnsafeNameReason(outName).empty()) naming.Wrote(outName);
        names.push_back(std::move(outName));
    }
    return names;
}

}  // namespace JFLFile
