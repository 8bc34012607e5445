/*
 * Compares two archives through JFLFile::DiffJFLArchives, prints each finding behind a prefix for
 * its kind while counting the kinds, and ends with a summary on `err` built from those counts.
 */
#include "Diff.h"

#include "Output.h"
#include "jfl/ArchiveDiff.h"
#include "jfl/NameEncoding.h"
#include "jfl/Text.h"

namespace kelvorn_cli {

namespace {

const char* DiffPrefix(JFLFile::TJFLDiffFinding::TKind kind) {
    using K = JFLFile::TJFLDiffFinding;
    switch (kind) {
        case K::kOnlyInA:
            return "only in A: ";
        case K::kOnlyInB:
            return "only in B: ";
        case K::kDiffers:
            return "differs: ";
        case K::kStoredDifferently:
            return "stored differently: ";
        case K::kMoved:
            return "moved: ";
    }
    return "";
}

}  // namespace

int Diff(const TRequest& r, std::FILE* out, std::FILE* err) {
    using JFLFile::Concat;
    using K = JFLFile::TJFLDiffFinding;
    const JFLFile::TJFLDiffResult result =
        JFLFile::DiffJFLArchives(r.Archive, r.Other, JFLFile::BoundJFLNames());
    // Indexed by kind, so kMoved must stay the kind with the highest value; a larger one would be
    // counted outside the array.
    std::int64_t counts[K::kMoved + 1] = {};
    for (const K& f : result.Findings) {
        ++counts[f.Kind];
        PutLine(out, DiffPrefix(f.Kind) + f.Text);
    }
    std::fflush(out);
    std::string summary = "Compared " + Quoted(r.Archive) + " (A) with " + Quoted(r.Other) +
                          " (B): " + JFLFile::Plural(result.InBoth, "member", "members") +
                          Concat(" in both, ", result.Same, " with the same content");
    const std::pair<K::TKind, const char*> parts[] = {
        {K::kDiffers, " differing"}, {K::kStoredDifferently, " stored differently"},
        {K::kMoved, " moved"},       {K::kOnlyInA, " only in A"},
        {K::kOnlyInB, " only in B"},
    };
    // Kinds without findings are left out: two differing members and one moved add ", 2 differing,
    // 1 moved".
    for (const auto& [kind, what] : parts)
        if (counts[kind]) summary += Concat(", ", counts[kind], what);
    PutLine(err, summary);
    // A member that only moved or is stored differently is a finding too, and gives kExitFailure.
    return result.Findings.empty() ? kExitSuccess : kExitFailure;
}

}  // namespace kelvorn_cli
