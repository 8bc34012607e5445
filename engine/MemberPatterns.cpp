/*
 * Tests entry names against wildcard patterns and finds the archive entries that a list of
 * patterns selects. Name and pattern are both turned into file name keys first, and the matcher
 * then compares those keys by whole characters.
 */
#include "jfl/MemberPatterns.h"

#include <cstring>

#include "CodePages.h"
#include "Platform.h"
#include "Wildcard.h"
#include "jfl/Paths.h"

namespace JFLFile {

bool MatchesMemberPattern(std::string_view name, std::string_view pattern) {
    // Both as the file system tells names apart, so that letters compare as it compares them.
    return MatchesMemberPatternKey(FileNameKey(name), FileNameKey(pattern));
}

bool MatchesMemberPatternKey(std::string_view nameKey, std::string_view patternKey) {
    // Two characters match only when their lengths agree and both lie fully inside their strings;
    // that bound is tested before memcmp, so a character cut off at the end is never read past.
    return WildcardMatch(nameKey, patternKey, platform::NameCharLength,
                         [](std::string_view s, std::size_t i, std::string_view t, std::size_t j) {
                             const std::size_t len = platform::NameCharLength(s, i);
                             return len == platform::NameCharLength(t, j) && i + len <= s.size() &&
                                    j + len <= t.size() &&
                                    std::memcmp(s.data() + i, t.data() + j, len) == 0;
                         });
}

std::vector<std::int32_t> FindJFLEntries(const TJFLArchive& archive, const TStringList& patterns,
                                         TStringList& unmatched) {
    std::vector<bool> matched(patterns.size(), false);
    std::vector<std::int32_t> found;
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        const std::string name = archive.EntryName(i);
        bool taken = false;
        // The loop goes on after a match: if two patterns fit the same entry, stopping at the
        // first would report the second as unmatched.
        for (std::size_t k = 0; k < patterns.size(); ++k)
            if (MatchesMemberPattern(name, patterns[k])) {
                matched[k] = true;
                taken = true;
            }
        if (taken) found.push_back(i);
    }
    for (std::size_t k = 0; k < patterns.size(); ++k)
        if (!matched[k]) unmatched.push_back(patterns[k]);
    return found;
}

}  // namespace JFLFile
