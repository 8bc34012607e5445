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

// The binary under test: $KELVORN_CLI when set, else the one this build made.
std::string CliPath();

// The text split at "\n", without the empty piece after a final newline.
std::vector<std::string> Lines(const std::string& text);

}  // namespace kelvorn_test
