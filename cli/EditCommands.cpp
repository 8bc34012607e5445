/*
 * Declares the edit commands to CLI11 and runs the one chosen. AddEditCommands binds the options
 * straight to fields of the shared TRequest, and a command's callback sets r.Command when the user
 * gives it. RunEditRequest later hands the request to JFLFile::EditJFLArchive, which calls back
 * into Plan for the changes wanted. The change lines and the summary are printed once that call
 * has returned.
 */
#include "EditCommands.h"

#include <CLI/CLI.hpp>

#include "Output.h"
#include "TerminalSinks.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/JFLCommands.h"
#include "jfl/NameEncoding.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_cli {

const char* const kEditCommandsHelp =
    "  add       add each FILE as a new member at the end, named as the file (or NAME)\n"
    "  replace   give the member NAME the bytes of FILE; it keeps its place\n"
    "  remove    remove the members NAME...\n"
    "  rename    give the member OLD the name NEW\n"
    "  update    bring ARCHIVE in line with DIR, where it was unpacked: members whose file\n"
    "            holds other bytes are replaced, files that no member has are added at the\n"
    "            end (one line per change: \"replaced:\", \"added:\", \"removed:\")\n"
    "\n"
    "The edit commands (add, replace, remove, rename, update) write the archive anew beside\n"
    "it and put it in place only when it is whole; every member they leave alone keeps its\n"
    "stored bytes, its record and its place. NAME and OLD address an entry: the first one\n"
    "bearing exactly that name, or \"#N\" for entry N as list numbers them (from 0); a name\n"
    "that begins with \"#\" is written with that \"#\" doubled (\"##readme\" for \"#readme\").\n";

const char* const kEditOptionsHelp =
    "  --as NAME           add: the member's name, for a single FILE\n"
    "  --replace           add: a FILE whose name a member bears replaces that member\n"
    "  --remove-missing    update: remove the members whose file is gone from DIR\n";

namespace {

// "Edited "game.jfl": 1 replaced, 2 added (1234 bytes) in 0.02 s"
std::string Summary(const TRequest& r, const JFLFile::TJFLEdit& edit, std::int64_t startNs) {
    // An edit may end up with no changes, for example when update finds nothing to do; it then
    // gets a sentence of its own without size or time.
    if (edit.Changes.empty()) return "Nothing to change: \"" + r.Archive + "\" is left as it was";
    std::string s = "Edited \"" + r.Archive + "\": " + JFLFile::JFLChangeCounts(edit.Changes);
    const std::int64_t size = JFLFile::platform::FileSize(r.Archive);
    // A negative size leaves the brackets out, so no meaningless count is printed.
    if (size >= 0) s += " (" + JFLFile::Plural(size, "byte", "bytes") + ")";
    return s + Timing(startNs);
}

// Turns the request into planned changes in `edit`. Entries are addressed by what FindJFLEntry
// finds in the archive's own table.
void Plan(const TRequest& r, JFLFile::TJFLEdit& edit) {
    using namespace JFLFile;
    const TJFLArchive& archive = *edit.Archive;
    switch (r.Command) {
        case TCommand::Add:
            try {
                // Without --as a member is named after its file with the folder dropped, so
                // "art/logo.bmp" becomes "logo.bmp". r.As can serve the whole loop because the
                // parser allows it with a single file only.
                for (const std::string& file : r.Files)
                    PlanJFLAdd(edit, file, r.As ? *r.As : ExtractFileName(file), r.ReplaceExisting);
            } catch (const EJFLNameTaken& taken) {
                // Thrown again as the same type, so handlers for EJFLNameTaken still match, with
                // the command-line option added to the engine's text. The first taken name ends
                // the planning.
                throw EJFLNameTaken(std::string(taken.what()) + "; replacing it takes --replace");
            }
            break;
        case TCommand::Replace:
            PlanJFLReplace(edit, FindJFLEntry(archive, r.Name), r.File);
            break;
        case TCommand::Remove:
            // The removals are gathered in one edit, so the archive is written anew once and not
            // once per name.
            for (const std::string& name : r.Entries)
                PlanJFLRemove(edit, FindJFLEntry(archive, name));
            break;
        case TCommand::Rename:
            PlanJFLRename(edit, FindJFLEntry(archive, r.Name), r.NewName);
            break;
        case TCommand::Update:
            PlanJFLUpdate(edit, r.Dir, r.RemoveMissing);
            break;
        // RunRequest sends only the five commands above here; the default stands for the other
        // enumerators.
        default:
            break;
    }
}

}  // namespace

void AddEditCommands(CLI::App& app, TRequest& r, const std::function<void(CLI::App*)>& withNames) {
    // Options shared by the commands that bring file bytes into the archive. Remove and rename add
    // none, so they take just --verbose and --names.
    auto compression = [&](CLI::App* c) {
        c->add_flag("--rle", r.Rle);
        c->add_flag("--rle-bitmaps-only", r.RleBitmapsOnly);
        c->add_flag("--verbose", r.Verbose);
        withNames(c);
    };

    CLI::App* add = app.add_subcommand("add");
    add->add_option("ARCHIVE", r.Archive)->required();
    add->add_option("FILE", r.Files)->required();
    CLI::Option* as = add->add_option("--as", r.As);
    add->add_flag("--replace", r.ReplaceExisting);
    compression(add);
    // Runs during parsing, after this function has returned. It therefore holds `as` by value, and
    // the request behind `r` must outlive the parse.
    add->callback([&r, as] {
        // `*as` tells whether the option was given. Two files with --as are refused as a usage
        // error ending in "not 2", since one name cannot serve both.
        if (*as && r.Files.size() != 1)
            throw CLI::ValidationError(
                "--as", "names a single FILE, not " + std::to_string(r.Files.size()));
        r.Command = TCommand::Add;
    });

    CLI::App* replace = app.add_subcommand("replace");
    replace->add_option("ARCHIVE", r.Archive)->required();
    replace->add_option("NAME", r.Name)->required();
    replace->add_option("FILE", r.File)->required();
    compression(replace);
    replace->callback([&r] { r.Command = TCommand::Replace; });

    CLI::App* remove = app.add_subcommand("remove");
    remove->add_option("ARCHIVE", r.Archive)->required();
    remove->add_option("NAME", r.Entries)->required();
    remove->add_flag("--verbose", r.Verbose);
    withNames(remove);
    remove->callback([&r] { r.Command = TCommand::Remove; });

    CLI::App* rename = app.add_subcommand("rename");
    rename->add_option("ARCHIVE", r.Archive)->required();
    rename->add_option("OLD", r.Name)->required();
    rename->add_option("NEW", r.NewName)->required();
    rename->add_flag("--verbose", r.Verbose);
    withNames(rename);
    rename->callback([&r] { r.Command = TCommand::Rename; });

    CLI::App* update = app.add_subcommand("update");
    update->add_option("ARCHIVE", r.Archive)->required();
    update->add_option("DIR", r.Dir)->required();
    update->add_flag("--remove-missing", r.RemoveMissing);
    compression(update);
    update->callback([&r] { r.Command = TCommand::Update; });
}

int RunEditRequest(const TRequest& r, std::FILE* out, std::FILE* err) {
    const std::int64_t start = SteadyNanoseconds();
    const TCliOptions options(r);
    TStreamLog log(out);
    TStreamMessages messages(err);
    TStreamWarnings warnings(err);
    // Warnings are connected either way; the log and the compressor's messages only with
    // --verbose.
    const JFLFile::TJFLSinks sinks =
        r.Verbose ? JFLFile::TJFLSinks{&log, nullptr, nullptr, &options, &messages, &warnings}
                  : JFLFile::TJFLSinks{nullptr, nullptr, nullptr, &options, nullptr, &warnings};
    JFLFile::TJFLArchive archive;
    const JFLFile::TJFLEdit edit = JFLFile::EditJFLArchive(
        archive, r.Archive, JFLFile::BoundJFLNames(), sinks,
        [&](JFLFile::TJFLEdit& planned) { Plan(r, planned); }, CommandName(r.Command));
    const std::string& notKept = archive.OwnerOrGroupNotKept();  // of its owner and group
    // A failed edit throws before this point, so a change line is printed only for a change that
    // was made.
    for (const JFLFile::TJFLEditChange& c : edit.Changes) PutLine(out, JFLFile::JFLChangeLine(c));
    // Without changes no new file took the archive's place, so there is no ownership to report.
    if (!edit.Changes.empty() && !notKept.empty())
        PutLine(err, "kelvorn-cli: " + NotKeptText(r.Archive, notKept));
    if (!r.Verbose) {
        std::fflush(out);
        PutLine(err, Summary(r, edit, start));
    }
    return kExitSuccess;
}

}  // namespace kelvorn_cli
