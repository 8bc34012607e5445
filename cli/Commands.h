// Running one parsed request on the engine.
#pragma once

#include <cstdio>
#include <stdexcept>

#include "CommandLine.h"

namespace kelvorn_cli {

// A failure that kelvorn-cli itself reports (the engine's own errors are JFLFile::EJFLError).
class ECliError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Runs the request; output and the findings of check (plain and --deep) and verify on `out`;
// progress and summaries on `err`. Every line for people carries names made safe for a
// terminal (Printable). Returns kExitSuccess, or kExitFailure
// when check or list found damage or verify a difference. Every other failure is raised
// (JFLFile::EJFLError, ECliError) after the command's streams are closed.
int RunRequest(const TRequest& request, std::FILE* out, std::FILE* err);

}  // namespace kelvorn_cli
