// Wildcard matching, as the directory search and the member patterns both use it.
#pragma once

#include <cstddef>
#include <string_view>

namespace JFLFile {

// Whether all of `name` matches `mask`: "*" any run of characters (none included), "?" exactly
// one character, every other character itself as same(name, n, mask, m) compares the
// characters at those offsets. A character at offset i of s is length(s, i) bytes long (at
// least 1), so "?" can take a character of several bytes.
template <class Length, class Same>
bool WildcardMatch(std::string_view name, std::string_view mask, Length&& length, Same&& same) {
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || same(name, n, mask, m))) {
            m += mask[m] == '?' ? 1 : length(mask, m);
            n += length(name, n);
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += length(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace JFLFile
