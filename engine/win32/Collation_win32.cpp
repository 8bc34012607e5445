// The comparison on Windows is the platform's own: the user locale's string comparison with
// case ignored, over the names' bytes in the ANSI code page. The names it calls equal are
// the ones the rest of Windows calls equal.
#include <algorithm>
#include <climits>

#include "Collation.h"
#include "WindowsApi.h"

namespace JFLFile {

int CompareTextLocale(std::string_view a, std::string_view b) {
    // Names are at most a few hundred bytes; anything longer still compares by its head.
    const int lenA = static_cast<int>(std::min<std::size_t>(a.size(), INT_MAX));
    const int lenB = static_cast<int>(std::min<std::size_t>(b.size(), INT_MAX));
    switch (
        ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), lenA, b.data(), lenB)) {
        case CSTR_LESS_THAN:
            return -1;
        case CSTR_EQUAL:
            return 0;
        case CSTR_GREATER_THAN:
            return 1;
        default:  // the call failed: fall back on the bytes, so the order stays total
            return a < b ? -1 : a == b ? 0 : 1;
    }
}

}  // namespace JFLFile
