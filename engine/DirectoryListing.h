// The pieces of GetDirContent (JFLFile.h): how a search such as "C:\data\*.*" splits into the
// directory to enumerate and the mask its names must match.
#pragma once

#include <string>
#include <string_view>

namespace JFLFile {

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
