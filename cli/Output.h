// Writing kelvorn-cli's lines: what every command's output is made of.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "Messages.h"
#include "jfl/Text.h"

namespace kelvorn_cli {

using JFLFile::Quoted;

// A line for people: whatever names it carries reach the terminal made safe (Printable).
inline void PutLine(std::FILE* f, const std::string& line) {
    const std::string shown = Printable(line);
    std::fwrite(shown.data(), 1, shown.size(), f);
    std::fputc('\n', f);
}

// " in 1.25 s": the time since `startNs` (SteadyNanoseconds), for a summary line.
std::string Timing(std::int64_t startNs);

// The size of the file at `path`, or 0 when it cannot be told.
std::int64_t FileSizeOr0(const std::string& path);

}  // namespace kelvorn_cli
