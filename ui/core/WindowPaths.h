// How the windows show paths: as UTF-8 text (on systems whose paths are bytes, the bytes
// themselves), and a file's or folder's own name for a caption or a question.
#pragma once

#include <string>

namespace kelvorn_ui {

std::string ShownPath(const std::string& path);
// The last part of the path ("game.jfl", "Data"), as ShownPath shows it.
std::string ArchiveName(const std::string& path);

}  // namespace kelvorn_ui
