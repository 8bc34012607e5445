// kelvorn-cli: JFL archives from scripts. Commands: pack, unpack, list, check, extract,
// describe, verify, diff, and the edits in place add, replace, remove, rename and update
// (CommandLine.cpp parses them, Commands.cpp and EditCommands.cpp run them on the engine).
#include <cstdio>
#include <exception>

#include "CommandLine.h"
#include "Commands.h"
#include "Messages.h"
#include "TerminalSinks.h"
#include "jfl/System.h"

int main(int argc, char** argv) {
    using namespace kelvorn_cli;
    // A verbose log piped to a file is written in large pieces, not line by line.
    static char outBuffer[64 * 1024];
    if (!IsTerminal(stdout)) std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    const TParsed parsed = ParseCommandLine(argc, argv, stdout, stderr);
    if (!parsed.Request) return parsed.ExitCode;

    // Ctrl-C and the like stop the command at its next check, and what it was writing is
    // undone before the program ends.
    JFLFile::platform::CatchInterrupts();
    const int failure = ErrorExitCode(*parsed.Request);
    int code = failure;
    try {
        code = RunRequest(*parsed.Request, stdout, stderr);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "kelvorn-cli: %s\n", ErrorText(e).c_str());
        code = ExitCodeFor(e, failure);
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "kelvorn-cli: unexpected error\n");
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kelvorn-cli: cannot write to standard output\n");
        code = failure;
    }
    return code;
}
