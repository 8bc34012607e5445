/*
 * Runs the three history commands. AddHistoryCommands ties the command line to the shared
 * TRequest, and RunHistoryRequest later reads r.Command to choose between listing and stepping.
 * Step lets JFLFile do the undo or redo first and prints only from the version it returns, so a
 * refusal raised there leaves no lines on `out`. History reads the recorded versions and prints
 * them as text or JSON. In both, the result goes to `out` and the remarks for a person go to
 * `err`.
 */
#include "HistoryCommands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "Output.h"
#include "TerminalSinks.h"
#include "jfl/History.h"
#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_cli {

// The text holds "%LOCALAPPDATA%", so it has to be printed as plain data; used as a printf format,
// its percent signs would be read as conversions.
const char* const kHistoryCommandsHelp =
    "\n"
    "  undo      put back the version of ARCHIVE before its newest change not yet undone\n"
    "  redo      make the change that the last undo took back again\n"
    "  history   print the recorded changes of ARCHIVE, newest first: when, what, whether\n"
    "            undone\n"
    "\n"
    "Every change that Kelvorn makes to an existing archive (the edit commands, a pack over it,\n"
    "the windows' edits) is recorded in the user's state folder, $XDG_STATE_HOME/kelvorn (by\n"
    "default ~/.local/state/kelvorn; %LOCALAPPDATA%\\Kelvorn on Windows), at about the cost of\n"
    "what the change took out. A new change after an undo drops what could be redone. Undo and\n"
    "redo refuse when another program changed the archive since. $KELVORN_HISTORY_BUDGET bounds\n"
    "the whole store (default 2G; a number of bytes, or with K, M or G; 0 records nothing).\n";

namespace {

using JFLFile::TJFLEditChange;
using JFLFile::TJFLHistoryVersion;

// The change that takes `c` back: an undone removal adds the member again, and so on.
TJFLEditChange Reversed(const TJFLEditChange& c) {
    // Swapping the kind or the two names is enough to tell the change backwards: a rename from a
    // to b comes back as a rename from b to a.
    switch (c.Kind) {
        case TJFLEditChange::kAdded:
            return {TJFLEditChange::kRemoved, c.Name, ""};
        case TJFLEditChange::kRemoved:
            return {TJFLEditChange::kAdded, c.Name, ""};
        case TJFLEditChange::kRenamed:
            return {TJFLEditChange::kRenamed, c.NewName, c.Name};
        // A replacement keeps its name and reads the same in both directions, so it leaves the
        // switch and is returned unchanged.
        case TJFLEditChange::kReplaced:
            break;
    }
    return c;
}

// `when` counts milliseconds since the epoch, while time_t is used here in seconds, hence the
// division. The "?" stays when localtime cannot convert the value. The tm it returns is storage
// shared with later calls, so it is formatted at once and not kept.
std::string LocalTime(std::int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when / 1000);
    const std::tm* tm = std::localtime(&t);
    char text[32] = "?";
    if (tm) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", tm);
    return text;
}

// The same conversion in UTC, for programs: the result does not depend on the user's time zone,
// and the T and Z mark it as such. A `when` of 1500 gives "1970-01-01T00:00:01Z", the half second
// being dropped.
std::string UtcTime(std::int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when / 1000);
    const std::tm* tm = std::gmtime(&t);
    char text[32] = "?";
    if (tm) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", tm);
    return text;
}

// Errors from the undo or redo pass through to the caller, so the code after that call runs only
// for a step that was made. The clock is read first so that the summary's time covers the whole
// step.
int Step(const TRequest& r, std::FILE* out, std::FILE* err) {
    const std::int64_t start = SteadyNanoseconds();
    TStreamWarnings warnings(err);
    const JFLFile::TJFLSinks sinks{nullptr, nullptr, nullptr, nullptr, nullptr, &warnings};
    const bool undo = r.Command == TCommand::Undo;
    const TJFLHistoryVersion version = undo ? JFLFile::UndoJFLArchive(r.Archive, sinks)
                                            : JFLFile::RedoJFLArchive(r.Archive, sinks);
    if (undo) {
        // Undoing walks the changes from last to first and reverses each one. If a version renamed
        // a to b and then removed b, the lines say that b was added and then that b was renamed to
        // a; in forward order they would describe steps that could not follow one another.
        for (auto c = version.Changes.rbegin(); c != version.Changes.rend(); ++c)
            PutLine(out, JFLFile::JFLChangeLine(Reversed(*c)));
    } else {
        for (const TJFLEditChange& c : version.Changes) PutLine(out, JFLFile::JFLChangeLine(c));
    }
    // Flushed before the summary, so that the change lines come first when both streams end up in
    // the same place.
    std::fflush(out);
    PutLine(err, std::string(undo ? "Undid " : "Redid ") + JFLFile::JFLVersionCaption(version) +
                     " in " + Quoted(r.Archive) + " (" +
                     JFLFile::Plural(FileSizeOr0(r.Archive), "byte", "bytes") + ")" +
                     Timing(start));
    return kExitSuccess;
}

// A recorded name as text by the rule every listing shows names by.
std::string NameAsText(const std::string& name, const std::string& names) {
    // Names told through a code page are UTF-8 text already; the others are stored bytes.
    const JFLFile::TJFLNames rule =
        names.empty() ? JFLFile::TJFLNames() : JFLFile::TJFLNames("UTF-8");
    return JFLFile::ShowJFLName(name, rule).Text;
}

// Builds the whole document before writing it. ordered_json keeps the keys in the order they are
// inserted; the plain json type would sort them.
void PrintJson(const TRequest& r, const JFLFile::TJFLHistory& history, std::FILE* out) {
    using Json = nlohmann::ordered_json;
    Json versions = Json::array();
    for (const TJFLHistoryVersion& v : history.Versions) {
        Json changes = Json::array();
        for (const TJFLEditChange& c : v.Changes) {
            const std::string line = JFLFile::JFLChangeLine(c);
            // The kind is the part of the change line before its first colon: "added: NAME" gives
            // "added". The JSON therefore depends on the wording of JFLChangeLine, and changing
            // that wording changes what programs read here.
            Json change = {{"kind", line.substr(0, line.find(':'))},
                           {"name", NameAsText(c.Name, v.Names)}};
            // The key is present for renames only; for the other kinds a reader finds no
            // "new_name" at all.
            if (c.Kind == TJFLEditChange::kRenamed)
                change["new_name"] = NameAsText(c.NewName, v.Names);
            changes.push_back(std::move(change));
        }
        // "changes" is null when the version is not described, which lets a program tell "no
        // longer known" from an empty list.
        versions.push_back({
            {"when", UtcTime(v.When)},
            {"command", v.Command},
            {"what", JFLFile::JFLVersionCaption(v)},
            {"changes", v.Described ? std::move(changes) : Json(nullptr)},
            {"undone", v.Undone},
        });
    }
    const Json document = {
        {"archive", JFLFile::ShowJFLPath(r.Archive)},
        {"versions", std::move(versions)},
    };
    // The last argument escapes every non-ASCII character, so the output is plain ASCII. It is
    // written with fwrite because PutLine would turn the line breaks of the indented text into
    // visible "\x0a" escapes.
    const std::string text = document.dump(2, ' ', true);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

int History(const TRequest& r, std::FILE* out, std::FILE* err) {
    const JFLFile::TJFLHistory history = JFLFile::ReadJFLHistory(r.Archive);
    if (r.Json) {
        PrintJson(r, history, out);
    } else {
        // Versions are printed in the order ReadJFLHistory gives them; nothing is sorted here.
        for (const TJFLHistoryVersion& v : history.Versions) {
            PutLine(out, LocalTime(v.When) + "  " + JFLFile::JFLVersionCaption(v) +
                             (v.Undone ? "  (undone)" : ""));
            for (const TJFLEditChange& c : v.Changes)
                PutLine(out, "    " + JFLFile::JFLChangeLine(c));
            // Without this line, a version whose changes are unknown would look like one that
            // changed nothing.
            if (!v.Described) PutLine(out, "    (what it changed is no longer known)");
        }
    }
    std::fflush(out);
    // An empty history is a success, not a failure. Under --json the document with an empty
    // "versions" array is already on `out`, and this remark goes to `err`, so `out` still parses.
    if (history.Versions.empty()) {
        PutLine(err, "No change of " + Quoted(r.Archive) + " is recorded");
        return kExitSuccess;
    }
    // Undone versions stay in the list and count in the total too: five versions of which two are
    // undone are reported as five changes, 2 undone.
    const auto undone = std::count_if(history.Versions.begin(), history.Versions.end(),
                                      [](const TJFLHistoryVersion& v) { return v.Undone; });
    PutLine(err, "History of " + Quoted(r.Archive) + ": " +
                     JFLFile::Plural(static_cast<std::int64_t>(history.Versions.size()), "change",
                                     "changes") +
                     JFLFile::Concat(", ", undone, " undone (kept in ") + Quoted(history.Folder) +
                     ")");
    // Reached only when something is recorded, since the empty case has returned above. The
    // listing is still printed in full; the note explains why a following undo or redo would be
    // refused.
    if (!history.Current)
        PutLine(err, "kelvorn-cli: note: " + Quoted(r.Archive) +
                         " was changed by another program since Kelvorn last wrote it: undo and "
                         "redo refuse it");
    return kExitSuccess;
}

}  // namespace

// The options and callbacks hold references into `r`, so `r` must outlive the parsing of the
// command line. All three commands store into the same r.Archive, and r.Command tells afterwards
// which one was given.
void AddHistoryCommands(CLI::App& app, TRequest& r) {
    CLI::App* undo = app.add_subcommand("undo");
    undo->add_option("ARCHIVE", r.Archive)->required();
    undo->callback([&r] { r.Command = TCommand::Undo; });

    CLI::App* redo = app.add_subcommand("redo");
    redo->add_option("ARCHIVE", r.Archive)->required();
    redo->callback([&r] { r.Command = TCommand::Redo; });

    CLI::App* history = app.add_subcommand("history");
    history->add_option("ARCHIVE", r.Archive)->required();
    history->add_flag("--json", r.Json);
    history->callback([&r] { r.Command = TCommand::History; });
}

// Any command other than History goes to Step, and Step takes anything other than Undo as a redo.
// Call this only for the three history commands, or the archive would be changed by a redo that
// nobody asked for.
int RunHistoryRequest(const TRequest& r, std::FILE* out, std::FILE* err) {
    return r.Command == TCommand::History ? History(r, out, err) : Step(r, out, err);
}

}  // namespace kelvorn_cli
