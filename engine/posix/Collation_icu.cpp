// The comparison on ICU: the default locale's collator at secondary strength. Under the
// C/POSIX locale ICU's default collates in plain ASCII order with case significant, so the
// root collation stands in for it there.
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstring>
#include <memory>
#include <string>

#include "Collation.h"

namespace JFLFile {

namespace {

struct TCollatorClose {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* OpenCollator() {
    const char* locale = uloc_getDefault();
    if (std::strcmp(locale, "en_US_POSIX") == 0 || std::strcmp(locale, "c") == 0 ||
        std::strcmp(locale, "C") == 0)
        locale = "";  // root
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open(locale, &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        c = ucol_open("", &status);
    }
    ucol_setStrength(c, UCOL_SECONDARY);
    return c;
}

UCollator* Collator() {
    static std::unique_ptr<UCollator, TCollatorClose> collator(OpenCollator());
    return collator.get();
}

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string ToUtf16(std::string_view s) {
    std::u16string out(s.size() * 2 + 1, u'\0');
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len,
                  s.data(), static_cast<int32_t>(s.size()), &status);
    if (U_SUCCESS(status)) {
        out.resize(static_cast<std::size_t>(len));
        return out;
    }
    out.clear();
    for (unsigned char c : s) out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    return out;
}

}  // namespace

int CompareTextLocale(std::string_view a, std::string_view b) {
    const std::u16string ua = ToUtf16(a), ub = ToUtf16(b);
    const UCollationResult r = ucol_strcoll(
        Collator(), reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
        reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace JFLFile
