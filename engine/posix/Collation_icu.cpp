// The comparison on ICU: the default locale's collator at secondary strength. Under the
// C/POSIX locale ICU's default collates in plain ASCII order with case significant, so the
// root collation stands in for it there.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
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
struct TConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// The default locale's collator at secondary strength, or null when ICU has none at all.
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
        if (U_FAILURE(status)) return nullptr;
    }
    ucol_setStrength(c, UCOL_SECONDARY);
    return c;
}

UCollator* Collator() {
    static std::unique_ptr<UCollator, TCollatorClose> collator(OpenCollator());
    return collator.get();
}

// The five bytes Windows-1252 leaves unassigned read as the C1 controls of the same number,
// as Windows reads them, so that no two names become one text.
void UnassignedAsControl(const void*, UConverterToUnicodeArgs* args, const char* bytes,
                         int32_t length, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL) return;
    *status = U_ZERO_ERROR;
    for (int32_t i = 0; i < length; ++i) {
        const UChar c = static_cast<unsigned char>(bytes[i]);
        ucnv_cbToUWriteUChars(args, &c, 1, 0, status);
    }
}

UConverter* OpenCp1252() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status)) return nullptr;
    ucnv_setToUCallBack(c, UnassignedAsControl, nullptr, nullptr, nullptr, &status);
    return c;
}

// A name's bytes as text: UTF-8 as it is; anything else as Windows-1252, the code page such
// names come from.
std::u16string ToUtf16(std::string_view s) {
    std::u16string out(s.size() * 2 + 1, u'\0');
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len,
                  s.data(), static_cast<int32_t>(s.size()), &status);
    if (U_FAILURE(status)) {
        static std::unique_ptr<UConverter, TConverterClose> cp1252(OpenCp1252());
        status = U_ZERO_ERROR;
        len = cp1252 ? ucnv_toUChars(cp1252.get(), reinterpret_cast<UChar*>(out.data()),
                                     static_cast<int32_t>(out.size()), s.data(),
                                     static_cast<int32_t>(s.size()), &status)
                     : 0;
        if (U_FAILURE(status)) len = 0;
    }
    out.resize(static_cast<std::size_t>(len));
    return out;
}

}  // namespace

int CompareTextLocale(std::string_view a, std::string_view b) {
    UCollator* collator = Collator();
    if (!collator) return a < b ? -1 : a == b ? 0 : 1;  // no collation data: the bytes' order
    const std::u16string ua = ToUtf16(a), ub = ToUtf16(b);
    const UCollationResult r = ucol_strcoll(
        collator, reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
        reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace JFLFile
