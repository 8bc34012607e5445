// How paths are written on Windows: "\" joins, "/" separates as well, and a drive's ":" ends
// the drive prefix.
#pragma once

#include <string_view>

namespace JFLFile {

// The separator the program joins paths with, in file operations and log lines alike.
inline constexpr char PathDelim = '\\';
// Every character that separates the parts of a path.
inline constexpr std::string_view kPathSeparators = "\\/";
// Where a path's file name begins: after the last of these ("C:name" names "name").
inline constexpr std::string_view kFileNameCuts = "\\/:";

// The folder of a search cut after its last separator: without a trailing separator, except
// that a root keeps it ("\" and "C:\" stay as they are, "C:" too).
constexpr std::string_view SearchFolder(std::string_view cutWithSeparator) {
    const std::size_t n = cutWithSeparator.size();
    if (n > 1 && (cutWithSeparator[n - 1] == '\\' || cutWithSeparator[n - 1] == '/') &&
        cutWithSeparator[n - 2] != ':')
        return cutWithSeparator.substr(0, n - 1);
    return cutWithSeparator;
}

}  // namespace JFLFile
