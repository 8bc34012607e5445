// Names as text, the part that belongs to the platform layer: converting a code page's bytes to
// UTF-8 and back by the system's own means (ICU's converters on POSIX, the code page tables of
// Windows), whether the engine's 8-bit paths carry UTF-8, and the program's arguments in that
// form. Which code pages the user may name, and what a conversion must keep, is decided above
// this layer (NameEncoding.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jfl/System.h"

namespace JFLFile {

namespace platform {

// One code page, open for converting.
class TCodePage {
  public:
    virtual ~TCodePage() = default;
    // The bytes as UTF-8 text; false when some byte sequence is no character of the code page.
    // Nothing is replaced or guessed.
    virtual bool ToUtf8(std::string_view bytes, std::string& utf8) const = 0;
    // The UTF-8 text in the code page; false when the text is not UTF-8 or holds a character
    // that has no form of its own there (no look-alike stands in for it).
    virtual bool FromUtf8(std::string_view utf8, std::string& bytes) const = 0;
};

// The code page of that number, in Windows' numbering (1251, 932, 65001 for UTF-8, 20866 for
// KOI8-R, 28591 to 28605 for ISO-8859-1 to -15, 54936 for GB18030), or null when the system
// cannot convert it.
std::unique_ptr<TCodePage> OpenCodePage(unsigned number);

// The code page of the system's own 8-bit text, in Windows' numbering: the ANSI code page on
// Windows, UTF-8 (65001) elsewhere.
unsigned SystemCodePage();

// The length in bytes (at least 1) of the character of a name that starts at s[i], for matching
// names character by character: a valid UTF-8 sequence where one starts there (on Windows only
// while paths are UTF-8), a double-byte character of the ANSI code page on Windows otherwise,
// and one byte for anything else.
std::size_t NameCharLength(std::string_view s, std::size_t i);

}  // namespace platform

}  // namespace JFLFile
