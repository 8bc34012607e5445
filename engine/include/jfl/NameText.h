// A stored name as text, and text typed back into the exact stored bytes: the one rule every
// front end shows names by (the archive window's table and panes, the listing, list --json)
// and reads a typed name with (the archive window's rename).
//
// The bytes are decoded with the archive's names (TJFLNames): through their code page, or
// without one as the system's own 8-bit text (UTF-8; on Windows the ANSI code page). Every
// character that is text stays as it is; every byte that is not (no character of the code
// page, or a control character: C0, DEL, C1) shows as "\x" and two lower-case hex digits, and
// so does a "\" that the next three characters would make look like such an escape ("\x5c").
// So the text is printable UTF-8 on one line, and reading it back gives exactly the bytes.
#pragma once

#include <string>
#include <string_view>

#include "jfl/NameEncoding.h"

namespace JFLFile {

struct TShownName {
    std::string Text;  // UTF-8
    bool IsText;       // no byte had to be escaped: the name is text in its encoding
};

TShownName ShowJFLName(std::string_view stored, const TJFLNames& names);

// A member's content as text by the same rule, where line breaks and tabs are text too.
TShownName ShowJFLText(std::string_view bytes, const TJFLNames& names);

// Names as the system's own 8-bit text, for a caller whose paths are UTF-8 (a window whose
// file names are the text it shows): no code page where that text is UTF-8 (names are then
// the bytes they are, as paths are), else the ANSI code page (Windows).
TJFLNames SystemTextNames();

// A path of the engine's as text by the same rule, decoded as this thread's paths are: UTF-8
// while names have a code page (TJFLNameEncoding), else the system's 8-bit text.
std::string ShowJFLPath(std::string_view path);

// The stored bytes of a name written as text by the rule above: each "\xNN" becomes its byte,
// everything between is encoded through the names' code page (without one, the system's 8-bit
// text). Raises EJFLError naming the text when a character of it has no form there.
std::string JFLNameFromText(std::string_view text, const TJFLNames& names);

}  // namespace JFLFile
