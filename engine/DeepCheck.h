// The deep check: everything about an archive that can be proved from its bytes, decoding
// every member without writing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JFLArchive.h"

namespace JFLFile {

struct TJFLFinding {
    bool Damage;         // false: worth knowing, but the archive still unpacks whole
    std::int32_t Entry;  // the entry concerned, or -1 for the archive as a whole
    std::string Text;    // one line, naming the entry and what is wrong
};

// Every finding about the open archive, in table order (archive-wide findings first, overlaps
// last). Changes nothing but the archive stream's position.
std::vector<TJFLFinding> DeepCheckJFL(TJFLArchive& archive);

}  // namespace JFLFile
