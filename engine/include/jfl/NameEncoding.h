// The code page an archive's names are stored in, when the user names one.
//
// Stored names are bytes. Without a chosen code page the engine uses them as they stand: as
// file names, in log lines, lookups and the description file. With one, every name read from a
// table is decoded from that code page to UTF-8 before any of those uses, every file name that
// is packed is encoded back into it, and the platform layer takes the engine's 8-bit paths as
// UTF-8 (on Windows the files then get the wide-character names the text spells). Only a
// conversion that comes back to the same bytes counts: a name is never mangled.
//
// Each open archive has its own names (TJFLNames); the routines that work on the default
// archive open it with the names bound on the calling thread (TJFLNameEncoding).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jfl/JFLFormat.h"
#include "jfl/StringList.h"

namespace JFLFile {

// The encoding a user's name for it stands for, as messages show it ("CP1251", "UTF-8"), or ""
// when the name is not one the program takes or this system cannot convert. Taken (letter case
// aside): "CP" or "windows-" and a Windows code page number, "UTF-8", "Shift_JIS", "GBK",
// "Big5", "GB18030", "KOI8-R", "KOI8-U", "ISO-8859-" and a part number. The code page must
// keep ASCII's letters, digits and path punctuation as they are.
std::string CanonicalNameEncoding(std::string_view name);

// How one archive's stored names become file names and text, and file names stored names: as
// the bytes they are, or through a chosen code page. A value: copies share the code page, and
// may be used on several threads at once.
class TJFLNames {
  public:
    // Names as the bytes they are.
    TJFLNames() = default;
    // Names in the code page `encoding` names; "" gives names as the bytes they are. Raises
    // EJFLError for a name CanonicalNameEncoding does not take.
    explicit TJFLNames(const std::string& encoding);

    // The encoding as CanonicalNameEncoding gives it; "" for names as the bytes they are.
    const std::string& Encoding() const { return name_; }

    // The entry's name as a file name and as text: its stored bytes (ConvertJFLFileNameToString),
    // or with a code page, those bytes decoded to UTF-8. Raises EJFLError when the code page does
    // not decode them exactly (opening an archive refuses such names first).
    std::string EntryName(const TJFLFileEntry& e) const;
    // The name field that stores a file name: the name itself, cut to 200 bytes
    // (MakeJFLFileName); with a code page, the name encoded into it. Raises EJFLError naming the
    // file when the code page cannot hold the name, or when it takes more than 200 bytes there.
    TJFLFileName Stored(std::string_view fileName) const;

    // With a code page, raises EJFLError naming every entry of `entries` whose name it does not
    // decode exactly, by index and with its bytes in hex. Does nothing without one.
    void RequireText(const TJFLFileEntries& entries, const std::string& archivePath) const;
    // With a code page, raises EJFLError naming every file of `paths` (the file name after the
    // last separator counts) whose name Stored refuses. Does nothing without one.
    void RequireStorable(const TStringList& paths) const;

    // With a code page: the stored bytes as text when they decode to exactly those bytes again
    // (and hold no NUL), else false. Without one: false (no code page to decode with).
    bool Decode(std::string_view stored, std::string& text) const;
    // With a code page: the text's bytes there when they decode back to the same text, else
    // false. Without one: false.
    bool Encode(std::string_view text, std::string& stored) const;

  private:
    struct TCodePage;
    std::shared_ptr<TCodePage> codePage_;
    std::string name_;
};

// Binds names for the calling thread for the life of the object, and puts back what was bound
// before when it goes: the names the default archive is opened with (BoundJFLNames), and
// whether this thread's paths are UTF-8 text (with a code page) or the system's 8-bit bytes.
class TJFLNameEncoding {
  public:
    // Raises EJFLError for a name CanonicalNameEncoding does not take; "" binds none.
    explicit TJFLNameEncoding(const std::string& name);
    explicit TJFLNameEncoding(const TJFLNames& names);
    ~TJFLNameEncoding();
    TJFLNameEncoding(const TJFLNameEncoding&) = delete;
    TJFLNameEncoding& operator=(const TJFLNameEncoding&) = delete;

  private:
    TJFLNames previous_;
    bool previousUtf8Paths_;
};

// The names bound on this thread (names as the bytes they are when none is).
const TJFLNames& BoundJFLNames();

// "41 42 FF": bytes in hex, two digits each, `separator` between them.
std::string HexBytes(std::string_view bytes, std::string_view separator = " ");

}  // namespace JFLFile
