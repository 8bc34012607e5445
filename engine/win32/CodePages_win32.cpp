// Code pages through Windows' own tables. Both directions fail on a byte sequence or character
// the code page lacks instead of putting a default character or a best-fit look-alike in its
// place, so a conversion that succeeds is exact.
#include <string>

#include "CodePages.h"
#include "Platform.h"
#include "WindowsApi.h"
#include "jfl/Utf8.h"

namespace JFLFile {

namespace platform {

namespace {

// The text as UTF-16; false when it is no text of the code page.
bool ToWide(UINT codePage, std::string_view bytes, std::wstring& wide) {
    wide.clear();
    if (bytes.empty()) return true;
    const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return false;
    wide.assign(static_cast<std::size_t>(n), L'\0');
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                 static_cast<int>(bytes.size()), wide.data(), n) == n;
}

// UTF-16 text in the code page; false when a character has no form of its own there.
bool FromWide(UINT codePage, std::wstring_view wide, std::string& bytes) {
    bytes.clear();
    if (wide.empty()) return true;
    // UTF-8 and GB18030 take neither the best-fit switch nor the default-character report;
    // every character has a form there, and a lone surrogate fails the call.
    const bool utf8 = codePage == CP_UTF8 || codePage == 54936;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    const int n = ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, used);
    if (n <= 0 || usedDefault) return false;
    bytes.assign(static_cast<std::size_t>(n), '\0');
    return ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                 bytes.data(), n, nullptr, used) == n &&
           !usedDefault;
}

class TWindowsCodePage final : public TCodePage {
  public:
    explicit TWindowsCodePage(UINT codePage) : codePage_(codePage) {}

    bool ToUtf8(std::string_view bytes, std::string& utf8) const override {
        std::wstring wide;
        return ToWide(codePage_, bytes, wide) && FromWide(CP_UTF8, wide, utf8);
    }
    bool FromUtf8(std::string_view utf8, std::string& bytes) const override {
        std::wstring wide;
        return ToWide(CP_UTF8, utf8, wide) && FromWide(codePage_, wide, bytes);
    }

  private:
    UINT codePage_;
};

thread_local bool utf8Paths = false;  // each thread sets its own (TJFLNameEncoding)

}  // namespace

std::unique_ptr<TCodePage> OpenCodePage(unsigned number) {
    if (!::IsValidCodePage(number)) return nullptr;
    return std::make_unique<TWindowsCodePage>(number);
}

unsigned SystemCodePage() {
    return ::GetACP();
}

void SetUtf8Paths(bool on) {
    utf8Paths = on;
}

bool Utf8Paths() {
    return utf8Paths;
}

std::size_t NameCharLength(std::string_view s, std::size_t i) {
    if (utf8Paths) {
        char32_t cp;
        const std::size_t n = Utf8SequenceAt(s, i, cp);
        return n ? n : 1;
    }
    return i + 1 < s.size() && ::IsDBCSLeadByte(static_cast<BYTE>(s[i])) ? 2 : 1;
}

std::vector<std::string> Utf8Arguments(int argc, const char* const* argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    // Read the same way, the wide command line gives as many arguments as argv; should it
    // not, argv is what the program was started with.
    if (wide && count == argc) {
        for (int i = 0; i < count && static_cast<int>(args.size()) == i; ++i) {
            std::string utf8;
            if (FromWide(CP_UTF8, wide[i], utf8)) args.push_back(std::move(utf8));
        }
    }
    if (wide) ::LocalFree(wide);
    if (static_cast<int>(args.size()) != argc) args.assign(argv, argv + argc);
    return args;
}

}  // namespace platform

}  // namespace JFLFile
