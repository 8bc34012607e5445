// Running the built kelvorn-cli as a user's shell would, capturing what it prints.
#pragma once

#include <string>
#include <vector>

namespace kelvorn_test {

struct CliResult {
    int ExitCode = -1;
    std::string Out;  // standard output, bytes as written
    std::string Err;  // standard error
};

// Runs kelvorn-cli with `args` (no shell interpretation; on Windows, UTF-8 text passed as the
// wide characters it spells), standard input empty and both outputs captured through files in
// `workDir`.
CliResult RunCli(const std::vector<std::string>& args, const std::string& workDir);
// The same, started through `runner`: a program and its options that run the command given
// after them (setpriv as another user, ...).
CliResult RunCliThrough(const std::vector<std::string>& runner,
                        const std::vector<std::string>& args, const std::string& workDir);

// The binary under test: $KELVORN_CLI when set, else the one this build made.
std::string CliPath();

// The text split at "\n", without the empty piece after a final newline.
std::vector<std::string> Lines(const std::string& text);

#ifndef _WIN32
// kelvorn-cli started with its standard output and error on the given descriptors (standard
// input empty), for tests that talk to it while it runs: -1 when it could not be started.
int SpawnCli(const std::vector<std::string>& args, int out, int err);
// Waits for it: its exit status, or 128 + the signal's number when a signal ended it.
int WaitCli(int pid);
// What the descriptor delivers until its end.
std::string ReadAll(int fd);
#endif

}  // namespace kelvorn_test
