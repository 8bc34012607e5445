// Writing kelvorn-cli's lines: what every command's output is made of.
#pragma once

#include <cstdio>
#include <string>

#include "Messages.h"

namespace kelvorn_cli {

// The text in double quotes.
inline std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// A line for people: whatever names it carries reach the terminal made safe (Printable).
inline void PutLine(std::FILE* f, const std::string& line) {
    const std::string shown = Printable(line);
    std::fwrite(shown.data(), 1, shown.size(), f);
    std::fputc('\n', f);
}

}  // namespace kelvorn_cli
