/*
 * Runs one parsed request on the engine. RunRequest binds the encoding of stored names, then picks
 * a handler by command and returns its exit code. Handlers that open an archive give their work to
 * JFLFile::ReadJFLArchive as a callback, and what the callback returns comes back to them; Pack
 * writes through PackJFLArchive instead. Findings go to `out` and summaries to `err`. Errors are
 * thrown through RunRequest to its caller, so kExitFailure from the handlers here means damage or
 * a difference that was reported in full.
 */
#include "Commands.h"

#include <algorithm>

#include "Diff.h"
#include "EditCommands.h"
#include "FolderCommands.h"
#include "HistoryCommands.h"
#include "JsonListing.h"
#include "Listing.h"
#include "Output.h"
#include "PatternExtraction.h"
#include "TerminalSinks.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/DeepCheck.h"
#include "jfl/DescriptionFile.h"
#include "jfl/EntryExtraction.h"
#include "jfl/JFLCommands.h"
#include "jfl/NameEncoding.h"
#include "jfl/Paths.h"
#include "jfl/StructureCheck.h"
#include "jfl/Text.h"
#include "jfl/Utf8.h"
#include "jfl/Verify.h"

namespace kelvorn_cli {

namespace {

using JFLFile::Concat;
using JFLFile::NameList;
using JFLFile::Plural;
using JFLFile::TJFLArchive;
using JFLFile::TJFLSinks;

// The names the request's archives read with (--names), bound for the whole request.
const JFLFile::TJFLNames& Names() {
    // Gives the encoding that the local `names` in RunRequest binds, so it is meant to be called
    // only while a request runs.
    return JFLFile::BoundJFLNames();
}

// Runs a pack or unpack with the reporting that the request and standard error call for:
// the log on `out` with --verbose; a progress line on a terminal; otherwise nothing but the
// options, so the engine spends nothing on reporting. The progress line counts the bytes read:
// the members' (packing, through the per-file bar) or the archive's (unpacking, its stream's
// position).
template <class Run>
void RunReported(const TRequest& r, const char* verb, bool packing, TJFLArchive& archive,
                 std::FILE* out, std::FILE* err, Run&& run) {
    // The sinks carry plain pointers to these locals, so `run` must be done with them when it
    // returns.
    const TCliOptions options(r);
    TStreamWarnings warnings(err);
    // The log wins over the progress line even on a terminal, so the two never write over each
    // other.
    if (r.Verbose) {
        TStreamLog log(out);
        TStreamMessages messages(err);
        run(TJFLSinks{&log, nullptr, nullptr, &options, &messages, &warnings});
    } else if (IsTerminal(err)) {
        // The bars exist before the engine can prompt a redraw; the line is made first so
        // that it is wiped last.
        const TOverallBar* overall = nullptr;
        // The line's callback needs the bars and the bars need the line. The callback therefore
        // captures these two pointers by reference and sees the addresses set further down. It
        // uses them unchecked, so a redraw before both are set would read through null.
        const TMemberBar* member = nullptr;
        // Holds the highest stream position seen, so the figure never runs backwards: if the
        // stream goes from 5000 back to 1200, 5000 is still shown, and it also stays once the
        // archive is closed.
        std::int64_t archiveRead = 0;
        TProgressLine line(err, verb, [&] {
            // Counted again at each redraw, because the archive object starts out empty and gets
            // its entries during the run.
            const auto total = static_cast<std::int64_t>(archive.Entries().size());
            if (packing) return TProgressState{overall->Done(), total, member->BytesRead()};
            if (archive.IsOpen()) archiveRead = std::max(archiveRead, archive.Stream().Position());
            return TProgressState{overall->Done(), total, archiveRead};
        });
        TOverallBar overallBar(line);
        TMemberBar memberBar(line);
        overall = &overallBar;
        member = &memberBar;
        // The member bar is connected only when packing; when unpacking, the bytes shown come from
        // the archive's stream.
        run(TJFLSinks{nullptr, &overallBar, packing ? &memberBar : nullptr, &options, nullptr,
                      &warnings});
    } else {
        run(TJFLSinks{nullptr, nullptr, nullptr, &options, nullptr, &warnings});
    }
}

// Packs r.Dir into r.Archive. The archive object lives out here, not in the callback, because the
// ownership note and the member count are read from it after the run.
int Pack(const TRequest& r, std::FILE* out, std::FILE* err) {
    const std::int64_t start = SteadyNanoseconds();
    TJFLArchive archive;
    RunReported(r, "Packing", true, archive, out, err, [&](const TJFLSinks& sinks) {
        JFLFile::PackJFLArchive(archive, {r.Archive, r.Dir, r.OrderFrom, true, Names()}, sinks);
    });
    // Stands before the verbose return, so the note about owner or group is given with --verbose
    // too.
    if (!archive.OwnerOrGroupNotKept().empty())
        PutLine(err, "kelvorn-cli: " + NotKeptText(r.Archive, archive.OwnerOrGroupNotKept()));
    if (r.Verbose) return kExitSuccess;
    PutLine(err,
            "Packed " +
                Plural(static_cast<std::int64_t>(archive.Entries().size()), "member", "members") +
                " into " + Quoted(r.Archive) + " (" +
                Plural(FileSizeOr0(r.Archive), "byte", "bytes") + ")" + Timing(start));
    return kExitSuccess;
}

// Nests two callbacks: RunReported supplies the sinks, and ReadJFLArchive supplies the archive,
// read, for the extraction. Both use the same `archive`, which lets the progress line follow its
// stream while members are written.
int Unpack(const TRequest& r, std::FILE* out, std::FILE* err) {
    const std::int64_t start = SteadyNanoseconds();
    TJFLArchive archive;
    RunReported(r, "Unpacking", false, archive, out, err, [&](const TJFLSinks& sinks) {
        JFLFile::ReadJFLArchive(archive, r.Archive, Names(), [&](TJFLArchive& a) {
            JFLFile::ExtractFullJFLToDirectory(a, r.Dir, sinks);
        });
    });
    if (r.Verbose) return kExitSuccess;
    // The members land in a folder named after the archive below r.Dir, so the summary shows that
    // joined path and not r.Dir itself.
    PutLine(err, "Unpacked " + Plural(archive.Count(), "member", "members") + " of " +
                     Quoted(r.Archive) + " (" + Plural(FileSizeOr0(r.Archive), "byte", "bytes") +
                     ") into " +
                     Quoted(JFLFile::JoinPath(r.Dir, JFLFile::ArchiveBaseName(r.Archive))) +
                     Timing(start));
    return kExitSuccess;
}

// Extracts one member by exact name. Both checks run inside the read callback before the
// extraction is called, so a refused name writes no file.
int Extract(const TRequest& r, std::FILE* out, std::FILE* err) {
    const TCliOptions options(r);
    TStreamLog log(out);
    const TJFLSinks sinks{r.Verbose ? &log : nullptr, nullptr, nullptr, &options, nullptr};
    TJFLArchive archive;
    const std::string path =
        JFLFile::ReadJFLArchive(archive, r.Archive, Names(), [&](TJFLArchive& a) {
            // A negative index means that no entry bears the name. Testing it first gives the user
            // an error that names both the member and the archive.
            if (a.IndexByName(r.Name) < 0)
                throw ECliError(Quoted(r.Name) + " is not a member of " + Quoted(r.Archive));
            // An empty reason lets the member through; otherwise the reason goes into the error
            // text. The name is tested because the extraction gets only it and r.Dir to decide
            // where to write.
            const std::string unsafe = JFLFile::UnsafeNameReason(r.Name);
            if (!unsafe.empty())
                throw ECliError("member " + Quoted(r.Name) + " of " + Quoted(r.Archive) +
                                " not extracted: unsafe name (" + unsafe + ")");
            return JFLFile::ExtractJFLContentOfFile(a, r.Name, r.Dir, sinks);
        });
    if (!r.Verbose)
        PutLine(err, "Extracted " + Quoted(r.Name) + " to " + Quoted(path) + " (" +
                         Plural(FileSizeOr0(path), "byte", "bytes") + ")");
    return kExitSuccess;
}

// Prints the rows first, then a possible hint about names, then damage. Only damage changes the
// exit code.
int List(const TRequest& r, std::FILE* out, std::FILE* err) {
    TJFLArchive archive;
    const JFLFile::TJFLListing listing = JFLFile::ReadJFLArchive(
        archive, r.Archive, Names(), [](TJFLArchive& a) { return JFLFile::ListJFLArchive(a); });
    if (r.Json)
        PrintJsonListing(r.Archive, Names().Encoding(), listing.Entries, out);
    else
        PrintListing(listing.Entries, out);
    // Names that are no UTF-8 text were most likely stored in some Windows code page.
    const auto notText =
        std::count_if(listing.Entries.begin(), listing.Entries.end(),
                      [](const auto& row) { return !JFLFile::IsValidUtf8(row.Name); });
    // The hint is dropped as soon as --names was given, whatever its value. Verb and noun change
    // together: 1 gives "1 name is not UTF-8 text", 3 gives "3 names are not UTF-8 text".
    if (notText > 0 && !r.Names)
        PutLine(err, "kelvorn-cli: note: " +
                         Plural(notText, "name is not UTF-8 text", "names are not UTF-8 text") +
                         "; --names with the code page of the machine that made the archive "
                         "(e.g. --names CP1251, --names CP932) may show names as they were meant");
    const std::string damage = listing.DamageText(r.Archive);
    if (damage.empty()) return kExitSuccess;
    // `out` may be buffered; without the flush the damage line could appear ahead of the listing
    // when both streams go to the same place.
    std::fflush(out);
    PutLine(err, "kelvorn-cli: " + damage);
    return kExitFailure;
}

int Check(const TRequest& r, std::FILE* out, std::FILE* err) {
    TJFLArchive archive;
    const JFLFile::TStringList report = JFLFile::ReadJFLArchive(
        archive, r.Archive, Names(), [](TJFLArchive& a) { return JFLFile::CheckJFLStructure(a); });
    for (const std::string& line : report) PutLine(out, line);
    // Success is a report of exactly one line, "+0", which has been printed like any other.
    // Otherwise each line stands for one entry, so a report of three lines is summed up as "3
    // entries start past the end of the file".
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
    TJFLArchive archive;
    const std::vector<JFLFile::TJFLFinding> findings = JFLFile::ReadJFLArchive(
        archive, r.Archive, Names(), [](TJFLArchive& a) { return JFLFile::DeepCheckJFL(a); });
    std::int64_t damage = 0;
    for (const JFLFile::TJFLFinding& f : findings) {
        if (f.Damage) ++damage;
        PutLine(out, (f.Damage ? "damage: " : "note: ") + f.Text);
    }
    std::fflush(out);
    // Notes are what is left after the damage: five findings with two of damage give "2 damage
    // findings, 3 notes".
    PutLine(err, "Deep check of " + Quoted(r.Archive) + ": " +
                     Plural(archive.Count(), "entry", "entries") + ", " +
                     Plural(damage, "damage finding", "damage findings") + ", " +
                     Plural(static_cast<std::int64_t>(findings.size()) - damage, "note", "notes"));
    // Notes alone still count as success.
    return damage ? kExitFailure : kExitSuccess;
}

const char* VerifyPrefix(JFLFile::TJFLVerifyFinding::TKind kind) {
    using K = JFLFile::TJFLVerifyFinding;
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later.
    switch (kind) {
        case K::kDiffers:
            return "differs: ";
        case K::kMissing:
            return "missing: ";
        case K::kUnreadable:
            return "unreadable: ";
        case K::kExtra:
            return "extra: ";
        // Both kinds read "damage: " on their lines; the summary in Verify counts them apart.
        case K::kEndsEarly:
        case K::kNotComparable:
            return "damage: ";
    }
    return "";
}

// Every difference on `out`, one per line; the summary on `err`.
int Verify(const TRequest& r, std::FILE* out, std::FILE* err) {
    TJFLArchive archive;
    const JFLFile::TJFLVerifyResult result = JFLFile::ReadJFLArchive(
        archive, r.Archive, Names(),
        [&](TJFLArchive& a) { return JFLFile::VerifyJFLAgainstDirectory(a, r.Dir); });
    using K = JFLFile::TJFLVerifyFinding;
    // Indexed by kind, so kExtra must stay the kind with the highest value. A larger one would be
    // counted outside the array.
    std::int64_t counts[K::kExtra + 1] = {};
    for (const K& f : result.Findings) {
        ++counts[f.Kind];
        PutLine(out, VerifyPrefix(f.Kind) + f.Text);
    }
    std::fflush(out);
    std::string summary = "Verified " + Quoted(r.Archive) + " against " + Quoted(r.Dir) + ": " +
                          Concat(result.Equal, " of ", result.Entries, " members equal");
    // Sets the order of the counts in the summary. kExtra is handled after the loop because its
    // noun changes with the number: two differing members and one extra file add ", 2 differing, 1
    // file not in the archive".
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
    // An extra file in the directory is a finding too, so it alone gives kExitFailure.
    return result.Findings.empty() ? kExitSuccess : kExitFailure;
}

// Takes no streams because the description file is its whole result; it prints no summary.
int Describe(const TRequest& r) {
    TJFLArchive archive;
    JFLFile::ReadJFLArchive(archive, r.Archive, Names(), [&](TJFLArchive& a) {
        JFLFile::CreateJFLDescriptionInText(a, r.File);
    });
    return kExitSuccess;
}

}  // namespace

int RunRequest(const TRequest& request, std::FILE* out, std::FILE* err) {
    // Not used by name below, but it must live until the handler returns: the handlers reach this
    // encoding through BoundJFLNames.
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
            // Patterns decide between the two forms of extract; without them r.Name holds the one
            // member wanted.
            return request.Patterns.empty() ? Extract(request, out, err)
                                            : ExtractMatching(request, out, err);
        case TCommand::Describe:
            return Describe(request);
        case TCommand::Verify:
            return Verify(request, out, err);
        case TCommand::Diff:
            return Diff(request, out, err);
        // Edit and folder commands are passed on in groups, and their runners look at Command
        // again.
        case TCommand::Add:
        case TCommand::Replace:
        case TCommand::Remove:
        case TCommand::Rename:
        case TCommand::Update:
            return RunEditRequest(request, out, err);
        case TCommand::Undo:
        case TCommand::Redo:
        case TCommand::History:
            return RunHistoryRequest(request, out, err);
        case TCommand::Find:
        case TCommand::Duplicates:
            return RunFolderRequest(request, out, err);
    }
    // Reached only if Command holds a value that no case names.
    return kExitFailure;
}

}  // namespace kelvorn_cli
