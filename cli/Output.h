// Writing kelvorn-cli's lines: what every command's output is made of.
#pragma once

#include <cstdio>
#include <string>

namespace kelvorn_cli {

// The text in double quotes.
inline std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The line and a newline.
inline void PutLine(std::FILE* f, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
}

}  // namespace kelvorn_cli
