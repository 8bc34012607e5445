// The command line of kelvorn-cli: what the user asked for, parsed with CLI11.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kelvorn_cli {

enum class TCommand {
    Pack,
    Unpack,
    List,
    Check,
    Extract,
    Describe,
    Verify,
    Diff,
    // Editing an archive in place (EditCommands.h)
    Add,
    Replace,
    Remove,
    Rename,
    Update,
    // The history of an archive's changes (HistoryCommands.h)
    Undo,
    Redo,
    History,
    // Every archive of a game at once (FolderCommands.h)
    Find,
    Duplicates,
};

// The command's name as the user types it ("add", "undo", ...).
const char* CommandName(TCommand command);

// One parsed invocation. Paths and names are passed on exactly as given.
struct TRequest {
    TCommand Command = TCommand::List;
    std::string Archive;  // diff: A
    std::string Other;    // diff: B
    std::string Dir;      // pack: the directory packed; unpack, extract: where output goes;
                          // verify: the directory compared; find, duplicates: the game's folder
    std::string Name;     // extract: the member, by exact name
    std::vector<std::string> Patterns;      // extract ... --to DIR, find: the members, by patterns
    std::string File;                       // describe: the description file
    std::optional<std::string> DescribeTo;  // unpack --describe FILE
    std::optional<std::string> OrderFrom;   // pack --order FILE: a description file
    std::optional<std::string> Names;       // --names ENCODING: the code page of stored names
    bool Deep = false;                      // check --deep
    bool Json = false;                      // list, find, duplicates, history --json
    bool Rle = false;
    bool RleBitmapsOnly = false;  // implies Rle
    bool Verbose = false;
    // The edit commands (EditCommands.h). Name also holds the entry that replace and rename
    // address, File the file that replace takes, Dir the folder that update takes.
    std::vector<std::string> Files;    // add: the files added
    std::vector<std::string> Entries;  // remove: the entries removed
    std::optional<std::string> As;     // add --as NAME
    std::string NewName;               // rename: the new name
    bool ReplaceExisting = false;      // add --replace
    bool RemoveMissing = false;        // update --remove-missing
    // find: what the members' content must hold. --text TEXT as given (its bytes are chosen
    // when the names are known), --hex HEX as the bytes it spells.
    std::optional<std::string> Text;
    std::optional<std::string> Hex;
};

// Exit codes.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The usage lines, shown on a usage error and at the head of --help.
extern const char* const kUsage;

// The exit code of a request that fails with an error: kExitFailure, except for diff, find and
// duplicates, whose 1 means a difference or nothing found and whose trouble is kExitUsage, as
// diff's and grep's is.
int ErrorExitCode(const TRequest& request);

// Either a request to run, or an exit code when the command line was answered (--help,
// --version: text on `out`) or refused (a usage error: the reason and the usage on `err`).
struct TParsed {
    std::optional<TRequest> Request;
    int ExitCode = kExitSuccess;
};

// With --names, paths and names are read as UTF-8 text (platform::Utf8Arguments).
TParsed ParseCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace kelvorn_cli
