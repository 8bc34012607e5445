// Proving an unpacked directory whole: every member of the open archive, decoded, compared
// with the file unpacking writes for it, and the directory's files with the members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jfl/JFLArchive.h"

namespace JFLFile {

struct TJFLVerifyFinding {
    enum TKind {
        kDiffers,        // the file's bytes are not the member's; At is the first that differs
        kMissing,        // the directory holds no file of the member's name
        kUnreadable,     // the file is there but cannot be opened
        kEndsEarly,      // the member's data runs out before its end: nothing to compare with
        kNotComparable,  // an unsafe name, which unpacking never writes: not looked for
        kExtra,          // a file of the directory that is no member's
    };
    TKind Kind;
    std::int32_t Entry;   // the entry concerned, or -1 for a file of the directory
    std::string Name;     // the file's name in the directory (the member's, as unpacked)
    std::int64_t At = 0;  // kDiffers: offset of the first differing byte
    std::string Text;     // one line, naming the entry or file and what is wrong
};

struct TJFLVerifyResult {
    std::int32_t Entries = 0;                 // members looked at
    std::int32_t Equal = 0;                   // members whose file holds exactly their bytes
    std::int32_t Files = 0;                   // files in the directory
    std::vector<TJFLVerifyFinding> Findings;  // members in table order, then extra files
};

// Compares the open archive with DirPath, where it was unpacked. Each member is decoded and
// compared byte by byte, without being held in memory, with the file of DirPath that
// unpacking writes it to (UnpackFileNames); when the two differ in length they differ at the
// shorter one's end. DirPath's files are the ones packing would take (GetDirContent); a file
// is opened only when that listing holds it, so nothing outside DirPath is read. Raises
// EJFLError when DirPath is not a directory. Changes nothing but the archive stream's position.
TJFLVerifyResult VerifyJFLAgainstDirectory(TJFLArchive& archive, const std::string& DirPath);

}  // namespace JFLFile
