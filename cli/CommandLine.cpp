/*
 * Turns the program's arguments into one request that names the command and holds its options, or
 * into an exit code when there is nothing to run. ParseCommandLine is the way in: it has Parse
 * read the arguments as given and, when the result holds names or search text that must be UTF-8,
 * has it read them a second time in that form. Parse describes the whole grammar to CLI11, whose
 * options write into local variables and the request, and sorts out afterwards what was really
 * given. Help and version text go to the caller's output stream, errors with the usage lines to
 * its error stream. CommandName and ErrorExitCode serve later stages, which need a command's name
 * and its status on failure.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

#include "EditCommands.h"
#include "FolderCommands.h"
#include "HistoryCommands.h"
#include "KelvornVersion.h"
#include "jfl/NameEncoding.h"
#include "jfl/System.h"

namespace kelvorn_cli {

// Printed after every parse error and at the head of the help. A command or option added to the
// grammar has to be written in here by hand, as CLI11's own generated help is not used.
const char* const kUsage =
    "Usage:\n"
    "  kelvorn-cli pack DIR ARCHIVE [--order FILE] [--rle] [--rle-bitmaps-only] [--names ENC]\n"
    "                   [--verbose]\n"
    "  kelvorn-cli unpack ARCHIVE DIR [--describe FILE] [--names ENC] [--verbose]\n"
    "  kelvorn-cli list ARCHIVE [--json] [--names ENC]\n"
    "  kelvorn-cli check ARCHIVE [--deep] [--names ENC]\n"
    "  kelvorn-cli extract ARCHIVE NAME DIR [--names ENC] [--verbose]\n"
    "  kelvorn-cli extract ARCHIVE PATTERN... --to DIR [--names ENC] [--verbose]\n"
    "  kelvorn-cli describe ARCHIVE FILE [--names ENC]\n"
    "  kelvorn-cli verify ARCHIVE DIR [--names ENC]\n"
    "  kelvorn-cli diff A.jfl B.jfl [--names ENC]\n"
    "  kelvorn-cli add ARCHIVE FILE... [--as NAME] [--replace] [--rle] [--rle-bitmaps-only]\n"
    "                  [--names ENC] [--verbose]\n"
    "  kelvorn-cli replace ARCHIVE NAME FILE [--rle] [--rle-bitmaps-only] [--names ENC]\n"
    "                      [--verbose]\n"
    "  kelvorn-cli remove ARCHIVE NAME... [--names ENC] [--verbose]\n"
    "  kelvorn-cli rename ARCHIVE OLD NEW [--names ENC] [--verbose]\n"
    "  kelvorn-cli update ARCHIVE DIR [--remove-missing] [--rle] [--rle-bitmaps-only]\n"
    "                     [--names ENC] [--verbose]\n"
    "  kelvorn-cli undo ARCHIVE\n"
    "  kelvorn-cli redo ARCHIVE\n"
    "  kelvorn-cli history ARCHIVE [--json]\n"
    "  kelvorn-cli find DIR [PATTERN...] [--text TEXT | --hex HEX] [--names ENC] [--json]\n"
    "  kelvorn-cli duplicates DIR [--names ENC] [--json]\n"
    "  kelvorn-cli --help | --version\n";

namespace {

// This is a printf format, so a literal percent sign must be doubled. Its five "%s" places take,
// in order, the folder, edit and history command texts, then the edit and folder option texts;
// PrintHelp must pass them in that order.
const char* const kHelpBody =
    "\n"
    "Packs a directory into a .jfl archive of Zembrola and unpacks one.\n"
    "\n"
    "Commands:\n"
    "  pack      write every file of DIR (subdirectories left out) into a new ARCHIVE\n"
    "  unpack    write every member of ARCHIVE into DIR/<archive name before its first \".\">\n"
    "  list      print each entry's number (#N), name, Offset, Size and unpacked length\n"
    "  check     print the entries whose data starts past the end of the file (\"+0\": none)\n"
    "  extract   write the member named NAME (exact bytes, case matters) into DIR; with --to,\n"
    "            every member whose name matches a PATTERN (\"*\": any run of characters,\n"
    "            \"?\": one character, anything else itself; case-blind on Windows only), each\n"
    "            under the name unpack gives it\n"
    "  describe  write the description file of ARCHIVE's table to FILE\n"
    "  verify    compare every member of ARCHIVE with the file unpacking writes for it in\n"
    "            DIR, and DIR's files with the members: one line per difference (\"differs:\"\n"
    "            with the first differing byte, \"missing:\", \"unreadable:\", \"extra:\",\n"
    "            \"damage:\")\n"
    "  diff      compare archive A with archive B, members paired by name: one line per\n"
    "            difference (\"only in A:\", \"only in B:\", \"differs:\" with the first\n"
    "            differing byte, \"stored differently:\" for the same content in other chunks,\n"
    "            \"moved:\" for another place in the order)\n"
    "%s"
    "%s"
    "%s"
    "\n"
    "Options:\n"
    "  --order FILE        pack the files in the order of the description file FILE (as\n"
    "                      unpack --describe writes it), the files it does not name after\n"
    "  --rle               pass every block through the RLE compressor\n"
    "  --rle-bitmaps-only  the same, but store members ending in \".txt\" or \".ifc\" plain;\n"
    "                      implies --rle\n"
    "  --describe FILE     write the description file to FILE before unpacking\n"
    "  --names ENC         the code page the archive's names are stored in: CP1251, CP1252,\n"
    "                      CP932, CP936, UTF-8, ... (\"CP\" and a Windows code page number).\n"
    "                      Names on disk, on the command line, in the log and in description\n"
    "                      files are then UTF-8 text (on Windows, wide-character names);\n"
    "                      a name that does not convert exactly is refused, never altered\n"
    "  --json              list, find, duplicates and history print one JSON document: for\n"
    "                      list the archive, the count and every entry, its name as text\n"
    "                      and as hex\n"
    "  --to DIR            extract every member matching a PATTERN into DIR\n"
    "  --deep              check decodes every member and prints every finding, one per line\n"
    "                      (\"damage:\" or \"note:\"); only damage fails the check\n"
    "%s"
    "%s"
    "  --verbose           print every log line to standard output (and the compressor's\n"
    "                      \"Block length=\" lines to standard error)\n"
    "  -h, --help          show this help\n"
    "  --version           show the version\n"
    "\n"
    "Without --verbose, pack and unpack show a progress line on standard error when it is a\n"
    "terminal; pack, unpack, extract, the edit commands, check --deep, verify, diff, find\n"
    "and duplicates end with a one-line summary there. Put \"--\" before a path or NAME that\n"
    "begins with \"-\".\n"
    "\n"
    "Exit status: 0 success; 1 failure, damage found by check or list, or a difference\n"
    "found by verify; 2 usage error; 128 + the signal's number when interrupted. diff: 0 when\n"
    "the archives hold the same, 1 when they differ, 2 for trouble. find and duplicates: 0\n"
    "when something was found, 1 when nothing was, 2 for trouble.\n";

void PrintHelp(std::FILE* out) {
    std::fputs(kUsage, out);
    std::fprintf(out, kHelpBody, kFolderCommandsHelp, kEditCommandsHelp, kHistoryCommandsHelp,
                 kEditOptionsHelp, kFolderOptionsHelp);
}

// Returns a request with kExitSuccess when there is a command to run. Otherwise the request is
// empty, the text has already been printed, and the code is the status to exit with. It keeps no
// state between calls, so ParseCommandLine can run it twice.
TParsed Parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    TRequest r;
    std::string describeTo, orderFrom, names, toDir;
    std::vector<std::string> extractArgs;

    CLI::App app{"", "kelvorn-cli"};
    // Exactly one subcommand must be given, so a successful parse has run one command callback,
    // and r.Command is set by it.
    app.require_subcommand(1);
    app.set_version_flag("--version", "kelvorn-cli " KELVORN_VERSION);

    // Each subcommand gets its own "--names" option object, but they all write the same string.
    // The objects are kept so that, after the parse, it can be seen whether one of them was really
    // used.
    std::vector<CLI::Option*> namesGiven;
    // A CLI11 validator answers with an empty string for a good value and with the error message
    // for a bad one. The canonical form is only tested for being empty; the name stays as the user
    // typed it.
    const CLI::Validator knownEncoding(
        [](std::string& s) -> std::string {
            if (!JFLFile::CanonicalNameEncoding(s).empty()) return "";
            return "unknown encoding \"" + s +
                   "\" (e.g. CP1251, CP1252, CP932, CP936, UTF-8: \"CP\" and a Windows code page "
                   "number)";
        },
        "ENC");
    // Also handed to the edit and folder commands below, so that their "--names" options are
    // checked and recorded in the same list.
    const auto withNames = [&](CLI::App* command) {
        namesGiven.push_back(command->add_option("--names", names)->check(knownEncoding));
    };

    // Positionals are filled in the order they are added, so DIR comes before ARCHIVE here and
    // after it in unpack. Both commands fill the same two fields of the request.
    CLI::App* pack = app.add_subcommand("pack");
    pack->add_option("DIR", r.Dir)->required();
    pack->add_option("ARCHIVE", r.Archive)->required();
    CLI::Option* order = pack->add_option("--order", orderFrom);
    pack->add_flag("--rle", r.Rle);
    pack->add_flag("--rle-bitmaps-only", r.RleBitmapsOnly);
    pack->add_flag("--verbose", r.Verbose);
    withNames(pack);
    pack->callback([&] { r.Command = TCommand::Pack; });

    CLI::App* unpack = app.add_subcommand("unpack");
    unpack->add_option("ARCHIVE", r.Archive)->required();
    unpack->add_option("DIR", r.Dir)->required();
    CLI::Option* describe = unpack->add_option("--describe", describeTo);
    unpack->add_flag("--verbose", r.Verbose);
    withNames(unpack);
    unpack->callback([&] { r.Command = TCommand::Unpack; });

    CLI::App* list = app.add_subcommand("list");
    list->add_option("ARCHIVE", r.Archive)->required();
    list->add_flag("--json", r.Json);
    withNames(list);
    list->callback([&] { r.Command = TCommand::List; });

    CLI::App* check = app.add_subcommand("check");
    check->add_option("ARCHIVE", r.Archive)->required();
    check->add_flag("--deep", r.Deep);
    withNames(check);
    check->callback([&] { r.Command = TCommand::Check; });

    // ARCHIVE NAME DIR, or with --to DIR, ARCHIVE and one pattern or more.
    CLI::App* extract = app.add_subcommand("extract");
    extract->add_option("ARCHIVE", r.Archive)->required();
    // A vector positional takes every argument left after ARCHIVE, and at least one. "extract
    // a.jfl x.txt out" gives {"x.txt", "out"}, and only the callback can tell which form was
    // meant, once "--to" has been seen or not.
    extract->add_option("NAME", extractArgs)->required();
    CLI::Option* to = extract->add_option("--to", toDir);
    extract->add_flag("--verbose", r.Verbose);
    withNames(extract);
    extract->callback([&] {
        r.Command = TCommand::Extract;
        // An option tests true when it was given on the command line. With "--to out", both words
        // of "*.txt *.bmp" are patterns; without it there must be exactly two words, the member's
        // name and the directory.
        if (*to) {
            r.Patterns = extractArgs;
            r.Dir = toDir;
        } else if (extractArgs.size() == 2) {
            r.Name = extractArgs[0];
            r.Dir = extractArgs[1];
        } else {
            // Thrown from inside app.parse, so the ParseError handler below catches it and it ends
            // as a usage error like any other.
            throw CLI::ValidationError("extract",
                                       "takes ARCHIVE NAME DIR, or ARCHIVE PATTERN... --to DIR");
        }
    });

    CLI::App* describeCmd = app.add_subcommand("describe");
    describeCmd->add_option("ARCHIVE", r.Archive)->required();
    describeCmd->add_option("FILE", r.File)->required();
    withNames(describeCmd);
    describeCmd->callback([&] { r.Command = TCommand::Describe; });

    CLI::App* verify = app.add_subcommand("verify");
    verify->add_option("ARCHIVE", r.Archive)->required();
    verify->add_option("DIR", r.Dir)->required();
    withNames(verify);
    verify->callback([&] { r.Command = TCommand::Verify; });

    CLI::App* diff = app.add_subcommand("diff");
    // The first archive goes into the same field as other commands' ARCHIVE, and only the second
    // needs Other.
    diff->add_option("A", r.Archive)->required();
    diff->add_option("B", r.Other)->required();
    withNames(diff);
    diff->callback([&] { r.Command = TCommand::Diff; });

    AddEditCommands(app, r, withNames);
    AddHistoryCommands(app, r);
    AddFolderCommands(app, r, withNames);

    try {
        // CLI11 reports help and version requests as exceptions derived from ParseError. Their
        // handlers must stand before the general one, or "--help" would end as a usage error.
        // "pack --help" arrives here as well and prints the whole help.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        PrintHelp(out);
        return {std::nullopt, kExitSuccess};
    } catch (const CLI::CallForAllHelp&) {
        PrintHelp(out);
        return {std::nullopt, kExitSuccess};
    } catch (const CLI::CallForVersion& v) {
        std::fprintf(out, "%s\n", v.what());
        return {std::nullopt, kExitSuccess};
    } catch (const CLI::ParseError& e) {
        std::fprintf(err, "kelvorn-cli: %s\n%s", e.what(), kUsage);
        return {std::nullopt, kExitUsage};
    }

    // These fields are set only when the option was given, so that its absence can be told from a
    // value.
    if (*describe) r.DescribeTo = describeTo;
    if (*order) r.OrderFrom = orderFrom;
    // Only one subcommand runs, so no more than one of these options can have been given and the
    // shared string is its value.
    for (const CLI::Option* given : namesGiven)
        if (*given) r.Names = names;
    // Done after the parse, so the order of the two flags does not matter and later code can test
    // Rle alone.
    if (r.RleBitmapsOnly) r.Rle = true;
    return {r, kExitSuccess};
}

}  // namespace

// The names match the subcommand words. There is no default case, so a compiler that warns about
// switches can point out a new command left out here; the empty string is for a value outside the
// enumeration.
const char* CommandName(TCommand command) {
    switch (command) {
        case TCommand::Pack:
            return "pack";
        case TCommand::Unpack:
            return "unpack";
        case TCommand::List:
            return "list";
        case TCommand::Check:
            return "check";
        case TCommand::Extract:
            return "extract";
        case TCommand::Describe:
            return "describe";
        case TCommand::Verify:
            return "verify";
        case TCommand::Diff:
            return "diff";
        case TCommand::Add:
            return "add";
        case TCommand::Replace:
            return "replace";
        case TCommand::Remove:
            return "remove";
        case TCommand::Rename:
            return "rename";
        case TCommand::Update:
            return "update";
        case TCommand::Undo:
            return "undo";
        case TCommand::Redo:
            return "redo";
        case TCommand::History:
            return "history";
        case TCommand::Find:
            return "find";
        case TCommand::Duplicates:
            return "duplicates";
    }
    return "";
}

// For these three commands status 1 is already an answer, "they differ" or "nothing found", so
// trouble has to use the other code to be told apart from it.
int ErrorExitCode(const TRequest& request) {
    switch (request.Command) {
        case TCommand::Diff:
        case TCommand::Find:
        case TCommand::Duplicates:
            return kExitUsage;
        default:
            return kExitFailure;
    }
}

TParsed ParseCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    TParsed parsed = Parse(argc, argv, out, err);
    // With --names, names are text, and so are paths: the arguments are read again as UTF-8,
    // so that on Windows a path or name outside the ANSI code page arrives whole. The text that
    // find looks for is UTF-8 text without --names too; only it is read again then.
    if (!parsed.Request || (!parsed.Request->Names && !parsed.Request->Text)) return parsed;
    // The strings must outlive the pointers collected from them, so args stays in scope until the
    // second parse is done.
    const std::vector<std::string> args = JFLFile::platform::Utf8Arguments(argc, argv);
    std::vector<const char*> utf8;
    for (const std::string& a : args) utf8.push_back(a.c_str());
    // Compares the text, not the pointers. When both forms hold the same bytes a second parse
    // could give nothing new, and the first result stands.
    if (std::equal(utf8.begin(), utf8.end(), argv,
                   [](const char* a, const char* b) { return std::string_view(a) == b; }))
        return parsed;
    // The first parse succeeded and printed nothing, so a message from this one appears only once.
    TParsed again = Parse(static_cast<int>(utf8.size()), utf8.data(), out, err);
    // With "--names" the second result replaces the first completely. A failed second parse is
    // returned too, with its exit code and no request.
    if (parsed.Request->Names || !again.Request) return again;
    // For "find DIR --text TEXT" without "--names", DIR and the patterns keep the bytes of the
    // first parse, and only the text searched for is taken from the second.
    parsed.Request->Text = again.Request->Text;
    return parsed;
}

}  // namespace kelvorn_cli
