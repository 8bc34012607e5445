// Listing a directory's files (or subdirectories) that match a wildcard search, as packing
// takes them; and its pieces: how a search such as "C:\data\*.*" splits into the directory to
// enumerate and the mask its names must match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "jfl/StringList.h"

namespace JFLFile {

// The directory's files (Dirs false) or subdirectories (Dirs true) whose names match the search
// Pattern, in enumeration order: full paths (AbsoluteMode) or names alone.
TStringList GetDirContent(const std::string& DirPath, const std::string& Pattern, bool Dirs,
                          bool AbsoluteMode);
// The files packing takes from DirPath: GetDirContent with the search that matches every
// entry ("<separator>*.*"), full paths or names alone.
TStringList GetDirFiles(const std::string& DirPath, bool AbsoluteMode);

struct TDirSearch {
    std::string Dir;   // the directory to enumerate ("." when the search names none)
    std::string Mask;  // the wildcard after the last separator; "" matches nothing
};

// Cuts a search at its last separator.
TDirSearch SplitDirSearch(std::string_view search);

// Matches a name against a mask the way the platform the archives come from does: "*" any run
// of characters, "?" one character, letters without regard to ASCII case, and a mask ending in
// ".*" also takes names without a dot ("*.*" takes every name).
bool MatchesWildcard(std::string_view name, std::string_view mask);

}  // namespace JFLFile
