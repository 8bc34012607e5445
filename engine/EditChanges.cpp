// How an edit's changes are told: one table of the kinds, so that a new kind is one row here.
#include <array>

#include "LogLine.h"
#include "jfl/ArchiveEditing.h"

namespace JFLFile {

namespace {

using TKind = TJFLEditChange::TKind;

struct TKindText {
    TKind Kind;
    const char* Verb;  // "added": the line's label and the count's word
};
// In the order the counts are told; row k describes kind k.
constexpr std::array kKinds{
    TKindText{TJFLEditChange::kAdded, "added"},
    TKindText{TJFLEditChange::kReplaced, "replaced"},
    TKindText{TJFLEditChange::kRemoved, "removed"},
    TKindText{TJFLEditChange::kRenamed, "renamed"},
};
constexpr bool RowsFollowTheKinds() {
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        if (static_cast<std::size_t>(kKinds[k].Kind) != k) return false;
    return true;
}
static_assert(RowsFollowTheKinds(), "kKinds has one row per kind, in the kinds' order");

const TKindText& TextOf(TKind kind) {
    return kKinds.at(static_cast<std::size_t>(kind));
}

}  // namespace

std::string JFLChangeLine(const TJFLEditChange& change) {
    std::string line = Concat(TextOf(change.Kind).Verb, ": ", change.Name);
    if (change.Kind == TJFLEditChange::kRenamed) line += Concat(" -> ", change.NewName);
    return line;
}

std::string JFLChangeCounts(const std::vector<TJFLEditChange>& changes) {
    std::array<std::int64_t, kKinds.size()> counts{};
    for (const TJFLEditChange& c : changes) ++counts.at(static_cast<std::size_t>(c.Kind));
    std::string text;
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        if (counts[k]) text += Concat(text.empty() ? "" : ", ", counts[k], " ", kKinds[k].Verb);
    return text;
}

}  // namespace JFLFile
