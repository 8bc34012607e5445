// The program's arguments as the window takes them: "[--names ENC] [ARCHIVE]".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvorn_ui {

// Error: what is wrong with the arguments (a usage message), "" when they are fine.
struct TWindowArguments {
    std::optional<std::string> Archive;
    std::string Names;
    std::string Error;
};
TWindowArguments ParseWindowArguments(const std::vector<std::string>& args);

}  // namespace kelvorn_ui
