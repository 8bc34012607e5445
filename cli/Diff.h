// kelvorn-cli diff: two archives compared member by member.
#pragma once

#include <cstdio>

#include "CommandLine.h"

namespace kelvorn_cli {

// Every difference on `out`, one per line, in A's order then B's members alone; the summary on
// `err`. Returns kExitSuccess when the archives hold the same members with the same content in
// the same order, kExitFailure when they differ; errors are raised (ErrorExitCode: trouble).
int Diff(const TRequest& r, std::FILE* out, std::FILE* err);

}  // namespace kelvorn_cli
