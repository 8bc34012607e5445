// Comparing two archives member by member: what one holds and the other not, what changed,
// what is only stored in other chunks, and what moved in the table's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jfl/NameEncoding.h"

namespace JFLFile {

struct TJFLDiffFinding {
    enum TKind {
        kOnlyInA,            // a member of A that B does not hold
        kOnlyInB,            // a member of B that A does not hold
        kDiffers,            // other content; At is the first differing byte
        kStoredDifferently,  // the same content in other chunks: not a change of content
        kMoved,              // held by both, but another place in B's order
    };
    TKind Kind;
    std::int32_t EntryA = -1, EntryB = -1;  // the entry in each archive, -1 where there is none
    std::string Name;                       // as the archive's names give it
    std::int64_t At = 0;                    // kDiffers: offset of the first differing byte
    std::string Text;                       // one line, naming the member and what differs
};

struct TJFLDiffResult {
    std::int32_t EntriesA = 0, EntriesB = 0;
    std::int32_t InBoth = 0;  // members paired by name
    std::int32_t Same = 0;    // of those, the ones with the same content (stored alike or not)
    std::vector<TJFLDiffFinding> Findings;  // in A's table order, then B's members alone
};

// Compares the archives at PathA and PathB, each opened exclusively with `names`, and closed
// again before the call returns. Members pair up by their stored names,
// byte for byte (the k-th entry of a name in A with the k-th of that name in B). Paired members
// are compared without being held in memory: their stored bytes first, and where those differ,
// their decoded content side by side. Moved members are the fewest whose leaving the order
// of the rest, as B has it, explains B's order. An archive compared with itself (the same
// file under either path) has every member the same. Raises the errors of opening and reading
// an archive (TJFLArchive::OpenForReading).
TJFLDiffResult DiffJFLArchives(const std::string& PathA, const std::string& PathB,
                               const TJFLNames& names = {});

}  // namespace JFLFile
