#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include "EditCommands.h"

namespace kelvorn_cli {

const char* const kUsage =
    "Usage:\n"
    "  kelvorn-cli pack DIR ARCHIVE [--order FILE] [--rle] [--rle-bitmaps-only] [--verbose]\n"
    "  kelvorn-cli unpack ARCHIVE DIR [--describe FILE] [--verbose]\n"
    "  kelvorn-cli list ARCHIVE\n"
    "  kelvorn-cli check ARCHIVE [--deep]\n"
    "  kelvorn-cli extract ARCHIVE NAME DIR [--verbose]\n"
    "  kelvorn-cli describe ARCHIVE FILE\n"
    "  kelvorn-cli verify ARCHIVE DIR\n"
    "  kelvorn-cli add ARCHIVE FILE... [--as NAME] [--replace] [--rle] [--rle-bitmaps-only] "
    "[--verbose]\n"
    "  kelvorn-cli replace ARCHIVE NAME FILE [--rle] [--rle-bitmaps-only] [--verbose]\n"
    "  kelvorn-cli remove ARCHIVE NAME... [--verbose]\n"
    "  kelvorn-cli rename ARCHIVE OLD NEW [--verbose]\n"
    "  kelvorn-cli update ARCHIVE DIR [--remove-missing] [--rle] [--rle-bitmaps-only] [--verbose]\n"
    "  kelvorn-cli --help | --version\n";

namespace {

const char* const kHelpBody =
    "\n"
    "Packs a directory into a .jfl archive of Zembrola and unpacks one.\n"
    "\n"
    "Commands:\n"
    "  pack      write every file of DIR (subdirectories left out) into a new ARCHIVE\n"
    "  unpack    write every member of ARCHIVE into DIR/<archive name before its first \".\">\n"
    "  list      print each entry's number (#N), name, Offset, Size and unpacked length\n"
    "  check     print the entries whose data starts past the end of the file (\"+0\": none)\n"
    "  extract   write the member named NAME (exact bytes, case matters) into DIR\n"
    "  describe  write the description file of ARCHIVE's table to FILE\n"
    "  verify    compare every member of ARCHIVE with the file unpacking writes for it in\n"
    "            DIR, and DIR's files with the members: one line per difference (\"differs:\"\n"
    "            with the first differing byte, \"missing:\", \"unreadable:\", \"extra:\",\n"
    "            \"damage:\")\n"
    "%s"
    "\n"
    "Options:\n"
    "  --order FILE        pack the files in the order of the description file FILE (as\n"
    "                      unpack --describe writes it), the files it does not name after\n"
    "  --rle               pass every block through the RLE compressor\n"
    "  --rle-bitmaps-only  the same, but store members ending in \".txt\" or \".ifc\" plain;\n"
    "                      implies --rle\n"
    "  --describe FILE     write the description file to FILE before unpacking\n"
    "  --deep              check decodes every member and prints every finding, one per line\n"
    "                      (\"damage:\" or \"note:\"); only damage fails the check\n"
    "%s"
    "  --verbose           print every log line to standard output (and the compressor's\n"
    "                      \"Block length=\" lines to standard error)\n"
    "  -h, --help          show this help\n"
    "  --version           show the version\n"
    "\n"
    "Without --verbose, pack and unpack show a progress line on standard error when it is a\n"
    "terminal; pack, unpack, extract, the edit commands, check --deep and verify end with a\n"
    "one-line summary there. Put \"--\" before a path or NAME that begins with \"-\".\n"
    "\n"
    "Exit status: 0 success; 1 failure, damage found by check or list, or a difference\n"
    "found by verify; 2 usage error.\n";

void PrintHelp(std::FILE* out) {
    std::fputs(kUsage, out);
    std::fprintf(out, kHelpBody, kEditCommandsHelp, kEditOptionsHelp);
}

}  // namespace

TParsed ParseCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    TRequest r;
    std::string describeTo, orderFrom;

    CLI::App app{"", "kelvorn-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "kelvorn-cli " KELVORN_VERSION);

    CLI::App* pack = app.add_subcommand("pack");
    pack->add_option("DIR", r.Dir)->required();
    pack->add_option("ARCHIVE", r.Archive)->required();
    CLI::Option* order = pack->add_option("--order", orderFrom);
    pack->add_flag("--rle", r.Rle);
    pack->add_flag("--rle-bitmaps-only", r.RleBitmapsOnly);
    pack->add_flag("--verbose", r.Verbose);
    pack->callback([&] { r.Command = TCommand::Pack; });

    CLI::App* unpack = app.add_subcommand("unpack");
    unpack->add_option("ARCHIVE", r.Archive)->required();
    unpack->add_option("DIR", r.Dir)->required();
    CLI::Option* describe = unpack->add_option("--describe", describeTo);
    unpack->add_flag("--verbose", r.Verbose);
    unpack->callback([&] { r.Command = TCommand::Unpack; });

    CLI::App* list = app.add_subcommand("list");
    list->add_option("ARCHIVE", r.Archive)->required();
    list->callback([&] { r.Command = TCommand::List; });

    CLI::App* check = app.add_subcommand("check");
    check->add_option("ARCHIVE", r.Archive)->required();
    check->add_flag("--deep", r.Deep);
    check->callback([&] { r.Command = TCommand::Check; });

    CLI::App* extract = app.add_subcommand("extract");
    extract->add_option("ARCHIVE", r.Archive)->required();
    extract->add_option("NAME", r.Name)->required();
    extract->add_option("DIR", r.Dir)->required();
    extract->add_flag("--verbose", r.Verbose);
    extract->callback([&] { r.Command = TCommand::Extract; });

    CLI::App* describeCmd = app.add_subcommand("describe");
    describeCmd->add_option("ARCHIVE", r.Archive)->required();
    describeCmd->add_option("FILE", r.File)->required();
    describeCmd->callback([&] { r.Command = TCommand::Describe; });

    CLI::App* verify = app.add_subcommand("verify");
    verify->add_option("ARCHIVE", r.Archive)->required();
    verify->add_option("DIR", r.Dir)->required();
    verify->callback([&] { r.Command = TCommand::Verify; });

    AddEditCommands(app, r);

    try {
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

    if (*describe) r.DescribeTo = describeTo;
    if (*order) r.OrderFrom = orderFrom;
    if (r.RleBitmapsOnly) r.Rle = true;
    return {r, kExitSuccess};
}

}  // namespace kelvorn_cli
