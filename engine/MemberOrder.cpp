/*
 * Lists the directory once, checks the described names against that listing, then builds the
 * packing order in two passes: the described names first, then the files that no description line
 * took. Names are compared byte for byte, so a described name that differs from the file's only in
 * letter case counts as missing.
 */
#include "MemberOrder.h"

#include <unordered_set>

#include "LogLine.h"
#include "jfl/DirectoryListing.h"
#include "jfl/JFLErrors.h"
#include "jfl/Paths.h"

namespace JFLFile {

TStringList OrderJFLMembers(const std::string& DirPath,
                            const std::vector<TJFLDescribedEntry>& Described) {
    const TStringList files = GetDirFiles(DirPath, false);
    const std::unordered_set<std::string> present(files.begin(), files.end());

    TStringList ordered, missing;
    std::unordered_set<std::string> taken;
    for (const TJFLDescribedEntry& e : Described) {
        // A repeat is dropped before the lookup, so a missing name listed twice is reported once,
        // with its first line.
        if (!taken.insert(e.OriginalName).second) continue;
        if (present.count(e.OriginalName))
            ordered.push_back(JoinPath(DirPath, e.OriginalName));
        else
            missing.push_back(Concat("\"", e.OriginalName, "\" (line ", e.Line, ")"));
    }
    if (!missing.empty()) {
        std::string list;
        for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
        throw EJFLError(Concat("The description lists ", missing.size(),
                               missing.size() == 1 ? " file" : " files", " that \"", DirPath,
                               "\" does not hold: ", list));
    }
    for (const std::string& name : files)
        if (!taken.count(name)) ordered.push_back(JoinPath(DirPath, name));
    return ordered;
}

}  // namespace JFLFile
