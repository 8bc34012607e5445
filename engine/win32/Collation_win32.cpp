// The comparison on Windows is the platform's own: the user locale's string comparison with
// case ignored, over the names' bytes in the ANSI code page (or the UTF-8 text they carry while
// the user has chosen a code page for the names). The names it calls equal are the ones the
// rest of Windows calls equal.
#include <algorithm>
#include <climits>
#include <string>

#include "CodePages.h"
#include "Collation.h"
#include "Platform.h"
#include "WindowsApi.h"

namespace JFLFile {

namespace {

int Sign(int result, std::string_view a, std::string_view b) {
    switch (result) {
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

std::wstring WideFromUtf8(std::string_view s) {
    const int len = static_cast<int>(std::min<std::size_t>(s.size(), INT_MAX));
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), len, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, s.data(), len, w.data(), n);
    return w;
}

}  // namespace

int CompareTextLocale(std::string_view a, std::string_view b) {
    if (platform::Utf8Paths()) {  // names are UTF-8 text: compared as the text they spell
        const std::wstring wa = WideFromUtf8(a), wb = WideFromUtf8(b);
        return Sign(
            ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(),
                             static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size())),
            a, b);
    }
    // Names are at most a few hundred bytes; anything longer still compares by its head.
    const int lenA = static_cast<int>(std::min<std::size_t>(a.size(), INT_MAX));
    const int lenB = static_cast<int>(std::min<std::size_t>(b.size(), INT_MAX));
    return Sign(
        ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), lenA, b.data(), lenB), a,
        b);
}

}  // namespace JFLFile
