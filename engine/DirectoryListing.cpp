/*
 * Lists the files or the folders of one directory whose names match a wildcard. A search string is
 * cut into directory and mask, the directory is enumerated, and each name is tested against the
 * mask. Names come in the order the enumeration gives them.
 */
#include "jfl/DirectoryListing.h"

#include "Platform.h"
#include "Wildcard.h"
#include "jfl/FileServices.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// Bytes outside A to Z, those of accented letters included, pass unchanged.
char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Plain wildcard match over single bytes, letters without regard to ASCII case.
bool Glob(std::string_view name, std::string_view mask) {
    return WildcardMatch(
        name, mask, [](std::string_view, std::size_t) { return std::size_t{1}; },
        [](std::string_view s, std::size_t i, std::string_view t, std::size_t j) {
            return FoldCase(s[i]) == FoldCase(t[j]);
        });
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view mask) {
    if (mask.empty()) return false;
    if (Glob(name, mask)) return true;
    // A mask that ends in ".*" also takes the names without that extension: "*.*" takes every
    // name, "readme.*" takes "readme".
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
        return Glob(name, mask.substr(0, mask.size() - 2));
    return false;
}

TDirSearch SplitDirSearch(std::string_view search) {
    const std::size_t cut = search.find_last_of(kFileNameCuts);
    if (cut == std::string_view::npos) return {".", std::string(search)};
    // The folder part keeps its separator: "C:\data\*.*" is cut into "C:\data\" and "*.*".
    return {std::string(SearchFolder(search.substr(0, cut + 1))),
            std::string(search.substr(cut + 1))};
}

TStringList GetDirFiles(const std::string& DirPath, bool AbsoluteMode) {
    // The pattern needs its leading separator, because GetDirContent joins path and pattern as
    // they are.
    return GetDirContent(DirPath, std::string(1, PathDelim) + "*.*", false, AbsoluteMode);
}

TStringList GetDirContent(const std::string& DirPath, const std::string& Pattern, bool Dirs,
                          bool AbsoluteMode) {
    const TDirSearch search = SplitDirSearch(DirPath + Pattern);
    TStringList items;
    if (search.Mask.empty()) return items;
    const bool listed =
        EnumerateDirectory(search.Dir, [&](const std::string& name, bool isDirectory) {
            if (isDirectory == Dirs && MatchesWildcard(name, search.Mask)) items.push_back(name);
        });
    // Names gathered before a failed enumeration are dropped, so failure looks like an empty
    // directory.
    if (!listed) return {};
    if (AbsoluteMode)
        for (std::string& item : items) item = JoinPath(DirPath, item);
    return items;
}

}  // namespace JFLFile
