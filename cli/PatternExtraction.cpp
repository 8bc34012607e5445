/*
 * Extracts the members that match the patterns. The work happens in the function handed to
 * ReadJFLArchive: it resolves the patterns against the archive's entries, raises an error if one
 * found nothing, and only then calls ExtractJFLEntries, so a mistyped pattern leaves no partial
 * result.
 */
#include "PatternExtraction.h"

#include "Commands.h"
#include "Output.h"
#include "TerminalSinks.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/JFLCommands.h"
#include "jfl/MemberPatterns.h"
#include "jfl/Text.h"

namespace kelvorn_cli {

int ExtractMatching(const TRequest& r, std::FILE* out, std::FILE* err) {
    using JFLFile::Plural;
    const TCliOptions options(r);
    TStreamLog log(out);
    // The sinks hold plain pointers to `log` and `options`, so both must live until the extraction
    // ends. Without --verbose the log pointer is null and the summary below takes its place.
    const JFLFile::TJFLSinks sinks{r.Verbose ? &log : nullptr, nullptr, nullptr, &options, nullptr};
    JFLFile::TJFLArchive archive;
    const JFLFile::TJFLExtracted extracted = JFLFile::ReadJFLArchive(
        archive, r.Archive, JFLFile::BoundJFLNames(), [&](JFLFile::TJFLArchive& a) {
            JFLFile::TStringList unmatched;
            const std::vector<std::int32_t> entries =
                JFLFile::FindJFLEntries(a, r.Patterns, unmatched);
            // All unmatched patterns are named in one error, so the user can correct them
            // together.
            if (!unmatched.empty()) {
                std::vector<std::string> each;
                for (const std::string& p : unmatched) each.push_back(Quoted(p));
                const std::string quoted = JFLFile::NameList(each);
                throw ECliError(
                    unmatched.size() == 1
                        ? quoted + " matches no member of " + Quoted(r.Archive)
                        : JFLFile::Concat(unmatched.size(), " patterns match no member of ") +
                              Quoted(r.Archive) + ": " + quoted);
            }
            return JFLFile::ExtractJFLEntries(a, entries, r.Dir, sinks);
        });
    if (!r.Verbose)
        PutLine(err, "Extracted " + Plural(extracted.Files, "member", "members") + " of " +
                         Quoted(r.Archive) + " into " + Quoted(r.Dir) + " (" +
                         Plural(extracted.Bytes, "byte", "bytes") + ")");
    return kExitSuccess;
}

}  // namespace kelvorn_cli
