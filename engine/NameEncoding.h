// The code page an archive's names are stored in, when the user names one.
//
// Stored names are bytes. Without a chosen code page the engine uses them as they stand: as
// file names, in log lines, lookups and the description file. With one bound, every name read
// from a table is decoded from that code page to UTF-8 before any of those uses, every file
// name that is packed is encoded back into it, and the platform layer takes the engine's 8-bit
// paths as UTF-8 (on Windows the files then get the wide-character names the text spells).
// Only a conversion that comes back to the same bytes counts: a name is never mangled.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "JFLFile.h"

namespace JFLFile {

namespace platform {
class TCodePage;
}

// The encoding a user's name for it stands for, as messages show it ("CP1251", "UTF-8"), or ""
// when the name is not one the program takes or this system cannot convert. Taken (letter case
// aside): "CP" or "windows-" and a Windows code page number, "UTF-8", "Shift_JIS", "GBK",
// "Big5", "GB18030", "KOI8-R", "KOI8-U", "ISO-8859-" and a part number. The code page must
// keep ASCII's letters, digits and path punctuation as they are.
std::string CanonicalNameEncoding(std::string_view name);

// Binds an encoding for the names for the life of the object, and puts back what was bound
// before when it goes. "" binds none: names are bytes as they stand.
class TJFLNameEncoding {
  public:
    // Raises EJFLError for a name CanonicalNameEncoding does not take.
    explicit TJFLNameEncoding(const std::string& name);
    ~TJFLNameEncoding();
    TJFLNameEncoding(const TJFLNameEncoding&) = delete;
    TJFLNameEncoding& operator=(const TJFLNameEncoding&) = delete;

  private:
    std::unique_ptr<platform::TCodePage> codePage_;
    std::string name_;
    const platform::TCodePage* previousCodePage_;
    std::string previousName_;
    bool previousUtf8Paths_;
};

// The encoding bound now, as CanonicalNameEncoding gives it; "" when none.
std::string BoundNameEncoding();

// The entry's name as a file name and as text: its stored bytes (ConvertJFLFileNameToString),
// or with an encoding bound, those bytes decoded to UTF-8. Raises EJFLError when the bound
// encoding does not decode them exactly (opening an archive refuses such names first).
std::string JFLEntryName(const TJFLFileEntry& e);

// The name field that stores a file name: the name itself, cut to 200 bytes (MakeJFLFileName);
// with an encoding bound, the name encoded into it. Raises EJFLError naming the file when the
// code page cannot hold the name, or when the name takes more than the field's 200 bytes there.
TJFLFileName JFLStoredName(std::string_view fileName);

// With an encoding bound, raises EJFLError naming every entry of `entries` whose name it does
// not decode exactly, by index and with its bytes in hex. Does nothing without one.
void RequireJFLTextNames(const TJFLFileEntries& entries, const std::string& archivePath);

// With an encoding bound, raises EJFLError naming every file of `paths` (the file name after
// the last separator counts) whose name JFLStoredName refuses. Does nothing without one.
void RequireJFLStorableNames(const TStringList& paths);

// "41 42 FF": bytes in hex, two digits each, `separator` between them.
std::string HexBytes(std::string_view bytes, std::string_view separator = " ");

}  // namespace JFLFile
