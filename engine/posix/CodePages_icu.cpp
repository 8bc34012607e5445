// Code pages through ICU's converters. Both directions stop at the first byte sequence or
// character the code page lacks instead of putting a substitute in its place, and take no
// fallback mapping, so a conversion that succeeds is exact.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <string>

#include "CodePages.h"
#include "Platform.h"
#include "jfl/Utf8.h"

namespace JFLFile {

namespace platform {

namespace {

// ICU's name for a code page of Windows' numbering.
std::string IcuName(unsigned number) {
    switch (number) {
        case 65001:
            return "UTF-8";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 54936:
            return "GB18030";
        default:
            break;
    }
    // The part number is the distance from 28590, so 28591 gives "ISO-8859-1" and 28605 gives
    // "ISO-8859-15". Numbers outside this range and the cases above get the "cp" prefix, as 1251
    // gives "cp1251".
    if (number >= 28591 && number <= 28605) return "ISO-8859-" + std::to_string(number - 28590);
    return "cp" + std::to_string(number);
}

// Owns the converter it is given and closes it on destruction; copying is deleted because two
// owners would close it twice.
class TIcuCodePage final : public TCodePage {
  public:
    explicit TIcuCodePage(UConverter* converter) : converter_(converter) {}
    ~TIcuCodePage() override { ucnv_close(converter_); }
    TIcuCodePage(const TIcuCodePage&) = delete;
    TIcuCodePage& operator=(const TIcuCodePage&) = delete;

    bool ToUtf8(std::string_view bytes, std::string& utf8) const override {
        utf8.clear();
        if (bytes.empty()) return true;
        ucnv_reset(converter_);
        // Two UTF-16 units per byte plus two spare: 5 bytes get room for 12 units. A result that
        // did not fit would set a failing status and return false, never a cut text.
        std::u16string text(bytes.size() * 2 + 2, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t len = ucnv_toUChars(converter_, reinterpret_cast<UChar*>(text.data()),
                                          static_cast<int32_t>(text.size()), bytes.data(),
                                          static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status)) return false;
        text.resize(static_cast<std::size_t>(len));
        // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its
        // two units, so this always suffices, with one byte for the terminator.
        utf8.assign(text.size() * 3 + 1, '\0');
        int32_t out = 0;
        u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &out,
                    reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                    &status);
        if (U_FAILURE(status)) return false;  // a lone surrogate: no text
        utf8.resize(static_cast<std::size_t>(out));
        return true;
    }

    bool FromUtf8(std::string_view utf8, std::string& bytes) const override {
        bytes.clear();
        if (utf8.empty()) return true;
        // UTF-8 never takes fewer bytes than UTF-16 takes units (a four-byte sequence becomes
        // two), so the byte count plus a terminator is enough.
        std::u16string text(utf8.size() + 1, u'\0');
        int32_t len = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                      &len, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
        if (U_FAILURE(status)) return false;  // not UTF-8
        ucnv_reset(converter_);
        bytes.assign(static_cast<std::size_t>(len) * 4 + 4, '\0');
        const int32_t out =
            ucnv_fromUChars(converter_, bytes.data(), static_cast<int32_t>(bytes.size()),
                            reinterpret_cast<const UChar*>(text.data()), len, &status);
        // After a failure here `bytes` still has its working size, so the output means something
        // only when the result is true.
        if (U_FAILURE(status)) return false;
        bytes.resize(static_cast<std::size_t>(out));
        return true;
    }

  private:
    UConverter* converter_;
};

}  // namespace

// Gives null when ICU has no converter of that name or refuses the stop callbacks. Those callbacks
// replace ICU's default of substituting, and the false results of ToUtf8 and FromUtf8 for
// unmappable input depend on them.
std::unique_ptr<TCodePage> OpenCodePage(unsigned number) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(IcuName(number).c_str(), &status);
    if (U_FAILURE(status)) return nullptr;
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(c, false);
    if (U_FAILURE(status)) {
        // No TIcuCodePage owns the converter yet, so it has to be closed by hand.
        ucnv_close(c);
        return nullptr;
    }
    return std::make_unique<TIcuCodePage>(c);
}

namespace {
thread_local bool utf8Paths = false;  // each thread sets its own (TJFLNameEncoding)
}  // namespace

// The number IcuName maps to "UTF-8".
unsigned SystemCodePage() {
    return 65001;
}

void SetUtf8Paths(bool on) {
    utf8Paths = on;  // paths are bytes here: nothing else to switch
}

bool Utf8Paths() {
    return utf8Paths;
}

// Never returns 0: a byte that starts no valid sequence counts as one character, so a loop
// stepping by the result always advances.
std::size_t NameCharLength(std::string_view s, std::size_t i) {
    char32_t cp;
    const std::size_t n = Utf8SequenceAt(s, i, cp);
    return n ? n : 1;
}

std::vector<std::string> Utf8Arguments(int argc, const char* const* argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace platform

}  // namespace JFLFile
