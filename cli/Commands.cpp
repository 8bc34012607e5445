#include "Commands.h"

#include <algorithm>

#include "DeepCheck.h"
#include "Diff.h"
#include "DirectoryPacking.h"
#include "EditCommands.h"
#include "JFLCommands.h"
#include "JFLFile.h"
#include "JsonListing.h"
#include "Listing.h"
#include "LogLine.h"
#include "MemberOrder.h"
#include "Messages.h"
#include "NameEncoding.h"
#include "Output.h"
#include "Paths.h"
#include "PatternExtraction.h"
#include "TerminalSinks.h"
#include "UnpackNames.h"
#include "Utf8.h"
#include "Verify.h"

namespace kelvorn_cli {

namespace {

using JFLFile::Concat;
using JFLFile::NameList;
using JFLFile::Plural;

std::int64_t FileSizeOr0(const std::string& path) {
    return std::max<std::int64_t>(JFLFile::platform::FileSize(path), 0);
}

// " in 1.25 s"
std::string Timing(std::int64_t startNs) {
    char text[32];
    std::snprintf(text, sizeof text, " in %.2f s",
                  static_cast<double>(SteadyNanoseconds() - startNs) / 1e9);
    return text;
}

// Pack refuses a folder it cannot take files from, before anything is created or replaced:
// a mistyped path must not replace an archive with an empty one.
void RequirePackableFolder(const std::string& dir) {
    if (!JFLFile::DirectoryExists(dir))
        throw ECliError(Quoted(dir) + (JFLFile::platform::FileSize(dir) >= 0 ? " is not a folder"
                                                                             : " does not exist"));
    if (!JFLFile::CanListDirectory(dir)) throw ECliError(Quoted(dir) + " cannot be listed");
}

// Runs a pack or unpack with the reporting that the request and standard error call for:
// the log on `out` with --verbose; a progress line on a terminal; otherwise nothing bound
// but the options, so the engine spends nothing on reporting. The progress line counts the
// bytes read: the members' (packing, through the per-file bar) or the archive's (unpacking,
// its stream's position).
template <class Run>
void RunReported(const TRequest& r, const char* verb, bool packing, std::FILE* out, std::FILE* err,
                 Run&& run) {
    const TCliOptions options(r);
    if (r.Verbose) {
        TStreamLog log(out);
        TStreamMessages messages(err);
        const JFLFile::TJFLBinding bound({&log, nullptr, nullptr, &options, &messages});
        run();
    } else if (IsTerminal(err)) {
        // The bars exist before the engine can prompt a redraw; the line is made first so
        // that it is wiped last.
        const TOverallBar* overall = nullptr;
        const TMemberBar* member = nullptr;
        std::int64_t archiveRead = 0;
        TProgressLine line(err, verb, [&] {
            const auto total = static_cast<std::int64_t>(JFLFile::JFLFileEntries.size());
            if (packing) return TProgressState{overall->Done(), total, member->BytesRead()};
            if (JFLFile::JFLFileStream)
                archiveRead = std::max(archiveRead, JFLFile::JFLFileStream->Position());
            return TProgressState{overall->Done(), total, archiveRead};
        });
        TOverallBar overallBar(line);
        TMemberBar memberBar(line);
        overall = &overallBar;
        member = &memberBar;
        const JFLFile::TJFLBinding bound(
            {nullptr, &overallBar, packing ? &memberBar : nullptr, &options, nullptr});
        run();
    } else {
        const JFLFile::TJFLBinding bound({nullptr, nullptr, nullptr, &options, nullptr});
        run();
    }
}

int Pack(const TRequest& r, std::FILE* out, std::FILE* err) {
    const std::int64_t start = SteadyNanoseconds();
    RequirePackableFolder(r.Dir);
    // The order is settled before the archive is created: a description that cannot be read,
    // or names that DIR lacks, leave an existing archive as it was.
    std::optional<JFLFile::TStringList> order;
    if (r.OrderFrom)
        order = JFLFile::OrderJFLMembers(r.Dir, JFLFile::ReadJFLDescription(*r.OrderFrom));
    // So is a file name that the chosen code page cannot hold.
    if (r.Names)
        JFLFile::RequireJFLStorableNames(order ? *order : JFLFile::GetDirFiles(r.Dir, true));
    std::string notKept;  // of the archive's owner and group
    RunReported(r, "Packing", true, out, err, [&] {
        JFLFile::WithOpenArchive(
            [&] {
                JFLFile::InitJFLForWriting(r.Archive);
                notKept = JFLFile::JFLFileStream->OwnerOrGroupNotKept();
            },
            [&] {
                if (order)
                    JFLFile::PackJFLFiles(*order);
                else
                    JFLFile::CreateFullJFLFromDirectory(r.Dir);
            });
    });
    if (!notKept.empty()) PutLine(err, "kelvorn-cli: " + NotKeptText(r.Archive, notKept));
    if (r.Verbose) return kExitSuccess;
    PutLine(err, "Packed " +
                     Plural(static_cast<std::int64_t>(JFLFile::JFLFileEntries.size()), "member",
                            "members") +
                     " into " + Quoted(r.Archive) + " (" +
                     Plural(FileSizeOr0(r.Archive), "byte", "bytes") + ")" + Timing(start));
    return kExitSuccess;
}

int Unpack(const TRequest& r, std::FILE* out, std::FILE* err) {
    const std::int64_t start = SteadyNanoseconds();
    RunReported(r, "Unpacking", false, out, err,
                [&] { JFLFile::RunUnpackCommand(r.Archive, r.Dir); });
    if (r.Verbose) return kExitSuccess;
    PutLine(err, "Unpacked " + Plural(JFLFile::TotalFiles, "member", "members") + " of " +
                     Quoted(r.Archive) + " (" + Plural(FileSizeOr0(r.Archive), "byte", "bytes") +
                     ") into " +
                     Quoted(JFLFile::JoinPath(r.Dir, JFLFile::ArchiveBaseName(r.Archive))) +
                     Timing(start));
    return kExitSuccess;
}

int Extract(const TRequest& r, std::FILE* out, std::FILE* err) {
    const TCliOptions options(r);
    TStreamLog log(out);
    const JFLFile::TJFLBinding bound(
        {r.Verbose ? &log : nullptr, nullptr, nullptr, &options, nullptr});
    const std::string path = JFLFile::WithOpenArchive(
        [&] { JFLFile::InitJFLForReading(r.Archive); },
        [&] {
            if (JFLFile::GetJFLIndexByName(r.Name) < 0)
                throw ECliError(Quoted(r.Name) + " is not a member of " + Quoted(r.Archive));
            const std::string unsafe = JFLFile::UnsafeNameReason(r.Name);
            if (!unsafe.empty())
                throw ECliError("member " + Quoted(r.Name) + " of " + Quoted(r.Archive) +
                                " not extracted: unsafe name (" + unsafe + ")");
            return JFLFile::ExtractJFLContentOfFile(r.Name, r.Dir);
        });
    if (!r.Verbose)
        PutLine(err, "Extracted " + Quoted(r.Name) + " to " + Quoted(path) + " (" +
                         Plural(FileSizeOr0(path), "byte", "bytes") + ")");
    return kExitSuccess;
}

int List(const TRequest& r, std::FILE* out, std::FILE* err) {
    JFLFile::TStringList unpackNames;
    const std::vector<JFLFile::TJFLListedEntry> rows =
        JFLFile::WithOpenArchive([&] { JFLFile::InitJFLForReading(r.Archive); },
                                 [&] {
                                     unpackNames = JFLFile::UnpackFileNames();
                                     return JFLFile::ListJFLEntries();
                                 });
    if (r.Json)
        PrintJsonListing(r.Archive, rows, out);
    else
        PrintListing(rows, out);
    // Names that are no UTF-8 text were most likely stored in some Windows code page.
    const auto notText = std::count_if(
        rows.begin(), rows.end(), [](const auto& row) { return !JFLFile::IsValidUtf8(row.Name); });
    if (notText > 0 && !r.Names)
        PutLine(err, "kelvorn-cli: note: " +
                         Plural(notText, "name is not UTF-8 text", "names are not UTF-8 text") +
                         "; --names with the code page of the machine that made the archive "
                         "(e.g. --names CP1251, --names CP932) may show names as they were meant");
    // What unpack would report: members whose data ends early, and entries it would skip.
    std::vector<std::string> endedEarly, skipped;
    for (const JFLFile::TJFLListedEntry& row : rows) {
        if (row.EndedEarly) endedEarly.push_back(row.Name);
        if (!JFLFile::UnsafeNameReason(unpackNames[static_cast<std::size_t>(row.Index)]).empty())
            skipped.push_back(Concat(row.Index, ":", row.Name.empty() ? "(empty)" : row.Name));
    }
    if (endedEarly.empty() && skipped.empty()) return kExitSuccess;
    std::string message = "kelvorn-cli: Damaged archive " + Quoted(r.Archive) + ":";
    if (!endedEarly.empty()) message += " " + JFLFile::EndsEarlyText(endedEarly);
    if (!skipped.empty())
        message += (endedEarly.empty() ? " " : "; ") + JFLFile::SkippedText(skipped, true);
    std::fflush(out);
    PutLine(err, message);
    return kExitFailure;
}

int Check(const TRequest& r, std::FILE* out, std::FILE* err) {
    const JFLFile::TStringList report = JFLFile::RunCheckCommand(r.Archive);
    for (const std::string& line : report) PutLine(out, line);
    if (report.size() == 1 && report[0] == "+0") return kExitSuccess;
    std::fflush(out);
    PutLine(err,
            "kelvorn-cli: " + Quoted(r.Archive) + ": " +
                Plural(static_cast<std::int64_t>(report.size()), "entry starts", "entries start") +
                " past the end of the file");
    return kExitFailure;
}

// Every finding on `out`, "damage: " or "note: " first; the summary on `err`.
int DeepCheck(const TRequest& r, std::FILE* out, std::FILE* err) {
    const std::vector<JFLFile::TJFLFinding> findings = JFLFile::WithOpenArchive(
        [&] { JFLFile::InitJFLForReading(r.Archive); }, [] { return JFLFile::DeepCheckJFL(); });
    std::int64_t damage = 0;
    for (const JFLFile::TJFLFinding& f : findings) {
        if (f.Damage) ++damage;
        PutLine(out, (f.Damage ? "damage: " : "note: ") + f.Text);
    }
    std::fflush(out);
    PutLine(err, "Deep check of " + Quoted(r.Archive) + ": " +
                     Plural(JFLFile::TotalFiles, "entry", "entries") + ", " +
                     Plural(damage, "damage finding", "damage findings") + ", " +
                     Plural(static_cast<std::int64_t>(findings.size()) - damage, "note", "notes"));
    return damage ? kExitFailure : kExitSuccess;
}

const char* VerifyPrefix(JFLFile::TJFLVerifyFinding::TKind kind) {
    using K = JFLFile::TJFLVerifyFinding;
    switch (kind) {
        case K::kDiffers:
            return "differs: ";
        case K::kMissing:
            return "missing: ";
        case K::kUnreadable:
            return "unreadable: ";
        case K::kExtra:
            return "extra: ";
        case K::kEndsEarly:
        case K::kNotComparable:
            return "damage: ";
    }
    return "";
}

// Every difference on `out`, one per line; the summary on `err`.
int Verify(const TRequest& r, std::FILE* out, std::FILE* err) {
    const JFLFile::TJFLVerifyResult result =
        JFLFile::WithOpenArchive([&] { JFLFile::InitJFLForReading(r.Archive); },
                                 [&] { return JFLFile::VerifyJFLAgainstDirectory(r.Dir); });
    using K = JFLFile::TJFLVerifyFinding;
    std::int64_t counts[K::kExtra + 1] = {};
    for (const K& f : result.Findings) {
        ++counts[f.Kind];
        PutLine(out, VerifyPrefix(f.Kind) + f.Text);
    }
    std::fflush(out);
    std::string summary = "Verified " + Quoted(r.Archive) + " against " + Quoted(r.Dir) + ": " +
                          Concat(result.Equal, " of ", result.Entries, " members equal");
    const std::pair<K::TKind, const char*> parts[] = {
        {K::kDiffers, " differing"},
        {K::kMissing, " missing"},
        {K::kUnreadable, " unreadable"},
        {K::kEndsEarly, " with data ending early"},
        {K::kNotComparable, " not comparable"},
    };
    for (const auto& [kind, what] : parts)
        if (counts[kind]) summary += Concat(", ", counts[kind], what);
    if (counts[K::kExtra])
        summary += ", " + Plural(counts[K::kExtra], "file", "files") + " not in the archive";
    PutLine(err, summary);
    return result.Findings.empty() ? kExitSuccess : kExitFailure;
}

int Describe(const TRequest& r) {
    JFLFile::WithOpenArchive([&] { JFLFile::InitJFLForReading(r.Archive); },
                             [&] { JFLFile::CreateJFLDescriptionInText(r.File); });
    return kExitSuccess;
}

}  // namespace

int RunRequest(const TRequest& request, std::FILE* out, std::FILE* err) {
    const JFLFile::TJFLNameEncoding names(request.Names.value_or(""));
    switch (request.Command) {
        case TCommand::Pack:
            return Pack(request, out, err);
        case TCommand::Unpack:
            return Unpack(request, out, err);
        case TCommand::List:
            return List(request, out, err);
        case TCommand::Check:
            return request.Deep ? DeepCheck(request, out, err) : Check(request, out, err);
        case TCommand::Extract:
            return request.Patterns.empty() ? Extract(request, out, err)
                                            : ExtractMatching(request, out, err);
        case TCommand::Describe:
            return Describe(request);
        case TCommand::Verify:
            return Verify(request, out, err);
        case TCommand::Diff:
            return Diff(request, out, err);
        case TCommand::Add:
        case TCommand::Replace:
        case TCommand::Remove:
        case TCommand::Rename:
        case TCommand::Update:
            return RunEditRequest(request, out, err);
    }
    return kExitFailure;
}

}  // namespace kelvorn_cli
