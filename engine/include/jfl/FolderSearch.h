// Finding members across every archive of a game: by name, by content, or both.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jfl/ArchiveFolder.h"
#include "jfl/NameText.h"
#include "jfl/StringList.h"

namespace JFLFile {

struct TJFLFolderQuery {
    // Member names as extract --to reads them (MatchesMemberPattern); none takes every member.
    TStringList Patterns;
    // Bytes the member's content must hold somewhere; none: no content search.
    std::optional<std::string> Content;
};

// A member found, as its archive's table and its content give it.
struct TJFLFoundMember {
    std::int32_t Index = 0;
    std::string Name;        // as the archive's names give it (TJFLArchive::EntryName)
    std::string StoredName;  // the name's bytes as stored
    TShownName Shown;        // the name as people see it (ShowJFLName)
    std::int32_t Offset = 0, Size = 0;
    std::int64_t Length = 0;     // the bytes it decodes to
    std::int64_t FirstHit = -1;  // where the content first holds the bytes sought; -1 no search
    bool EndedEarly = false;     // its data runs out before its end mark
};

struct TJFLFolderSearchSinks {
    // Each archive once it is searched, in the folder's order, with its members found in
    // table order (none, too). The archive is closed by then.
    std::function<void(const TJFLFolderArchive&, std::vector<TJFLFoundMember>&&)> Archive;
    // Each folder below that could not be listed (first: the walk finds them before any
    // archive is read), then each archive that could not be read, in its turn; the search goes
    // on with the next.
    std::function<void(const TJFLUnreadable&)> Unreadable;
};

// The bytes "DE AD BE EF" spells: pairs of hex digits, blanks between them or not. Raises
// std::invalid_argument saying what is wrong ("\"G\" is no hex digit", "\"ABC\" is not whole
// bytes (two hex digits each)", "no bytes to find").
std::string JFLBytesOfHex(const std::string& hex);
// The bytes a search for `text` (UTF-8) looks for: the text in the code page of `names`, or as
// it is without one. Raises EJFLError ("\"TEXT\" cannot be written in CP1251") when the code
// page has no bytes for it, and std::invalid_argument for no text ("no text to find").
std::string JFLTextBytes(const std::string& text, const TJFLNames& names);

// Searches every archive under `folder` (FindJFLArchives) for the members the query asks for,
// each opened with `names` in its turn, read in the order of its members' data and closed
// again. Names and paths are read as `names` says for the whole call (TJFLNameEncoding). A
// member's content streams through the decoder in fixed-size blocks; it is decoded whole (for
// its length) whether or not it is searched. Raises what FindJFLArchives raises, and
// EJFLInterrupted when stopped; every other failure of an archive goes to sinks.Unreadable.
void FindInJFLFolder(const std::string& folder, const TJFLFolderQuery& query,
                     const TJFLNames& names, const TJFLFolderSearchSinks& sinks);

}  // namespace JFLFile
