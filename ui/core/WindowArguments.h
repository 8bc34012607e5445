// The program's arguments as the window takes them: "[--names ENC] [ARCHIVE | FOLDER]".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvorn_ui {

// Archive: a path that is no folder (the archive window shows it alone); Folder: a folder (the
// folder window shows every archive under it alone). Error: what is wrong with the arguments
// (a usage message), "" when they are fine.
struct TWindowArguments {
    std::optional<std::string> Archive;
    std::optional<std::string> Folder;
    std::string Names;
    std::string Error;
};
TWindowArguments ParseWindowArguments(const std::vector<std::string>& args);

}  // namespace kelvorn_ui
