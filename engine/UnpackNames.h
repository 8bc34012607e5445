// The file names unpacking writes the entries under. An entry's own name, except that a later
// entry repeating a name already written in the same unpack gets a free one, so that no
// entry's bytes overwrite another's.
#pragma once

#include <string>
#include <unordered_set>

#include "jfl/JFLArchive.h"

namespace JFLFile {

// The naming of one unpack of an archive, as it goes.
class TUnpackNaming {
  public:
    // For the archive's table, which must outlive the naming.
    explicit TUnpackNaming(const TJFLArchive& archive);
    // The file name for an entry named `name`: the name itself, or, once a file of that name
    // has been written, a counter and "_" before its last component ("0_name"), skipping every
    // name that the table bears or that this unpack wrote.
    std::string NameFor(const std::string& name);
    // Records that a file was written under `outName`.
    void Wrote(const std::string& outName);

  private:
    const TJFLArchive& archive_;
    // Names as the file system tells them apart (FileNameKey): on Windows "A.TXT" and "a.txt"
    // are one file.
    std::unordered_set<std::string> tableNames_, written_;
};

// Each entry's file name in table order, as an unpack that writes every entry with a safe name
// gives them. An unsafe name (UnsafeNameReason) is never written and stays as it is.
TStringList UnpackFileNames(const TJFLArchive& archive);

}  // namespace JFLFile
