// UTF-8 as the program meets it in names: read one sequence, checking that it is valid, and
// write a code point. Names are bytes and need not be text, so reading never throws: a byte
// that does not start a valid sequence is reported as such and the caller decides.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace JFLFile {

// The length (1 to 4) of the valid UTF-8 sequence that starts at s[i], with its code point in
// `cp`; 0 when the byte there does not start one (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, or a code point past U+10FFFF).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, char32_t& cp);

// Whether all of s is valid UTF-8.
bool IsValidUtf8(std::string_view s);

// Appends the UTF-8 form of a code point (below U+110000, not a surrogate).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace JFLFile
