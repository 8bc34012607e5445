// The locale-aware, case-blind string comparison used to match stored names.
#pragma once

#include <string_view>

namespace JFLFile {

// <0, 0 or >0 as a sorts before, equal to or after b in the user's collation, ignoring case
// (names that differ only in case are equal; digits sort before letters). On Windows this is
// the platform's own comparison, over the bytes in the ANSI code page; elsewhere bytes that
// are not valid UTF-8 are read as Windows-1252 text, the code page such names come from.
int CompareTextLocale(std::string_view a, std::string_view b);

}  // namespace JFLFile
