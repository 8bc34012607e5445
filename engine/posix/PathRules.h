// How paths are written on POSIX systems: "/" separates, and nothing else cuts a path.
#pragma once

#include <string_view>

namespace JFLFile {

// The separator the program joins paths with, in file operations and log lines alike.
inline constexpr char PathDelim = '/';
// Every character that separates the parts of a path.
inline constexpr std::string_view kPathSeparators = "/";
// Where a path's file name begins: after the last of these.
inline constexpr std::string_view kFileNameCuts = "/";

// The folder of a search cut after its last separator: without that separator, except that
// the root keeps it ("/" stays "/").
constexpr std::string_view SearchFolder(std::string_view cutWithSeparator) {
    return cutWithSeparator.size() > 1 ? cutWithSeparator.substr(0, cutWithSeparator.size() - 1)
                                       : cutWithSeparator;
}

}  // namespace JFLFile
