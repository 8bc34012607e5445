// Reading a description file back: the table it describes, in its order, so that a repack
// can keep the original member order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace JFLFile {

struct TJFLDescribedEntry {
    std::string OriginalName;
    std::string SuggestedName;
    std::int32_t Offset = 0, Size = 0, Hlam0 = 0, Hlam1 = 0;
    int Line = 0;  // the line of its "Original filename:"
};

// Reads the description file at Path. Comment lines ("#...") and lines of no known label are
// skipped; a known label with a bad value, or an entry's field before any "Original
// filename:", raises EJFLError naming the file and the line number. Lines may end in CR LF
// or LF. Raises EFOpenError when the file cannot be opened.
std::vector<TJFLDescribedEntry> ReadJFLDescription(const std::string& Path);

}  // namespace JFLFile
