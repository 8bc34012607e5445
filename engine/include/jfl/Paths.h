// Paths and member names: joining, the archive's base name, and which stored names are safe
// to write as files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace JFLFile {

// dir, the platform's separator, name.
std::string JoinPath(std::string_view dir, std::string_view name);

// The file name of a path: the part after its last separator ("\", "/" or ":" on Windows,
// "/" elsewhere).
std::string ExtractFileName(std::string_view path);

// The parts of a name between its separators, empty ones included ("a//b/" gives "a", "",
// "b", "").
std::vector<std::string_view> SplitComponents(std::string_view name);

// The folder of a path: the part before its last separator, which a root keeps ("." when
// the path has no folder).
std::string ExtractFileDir(std::string_view path);

// An archive's base name: its file name up to the first ".", or the whole file name.
std::string ArchiveBaseName(std::string_view archivePath);

// The name as the file system tells names apart: on Windows, where names that differ only in
// letter case or in "/" for "\\" are one file, its letters upper-cased and its separators
// made "\\"; elsewhere the name itself (defined by the platform layer).
std::string FileNameKey(std::string_view name);

// Why a stored name must not be written below an output directory ("" when it is safe):
// empty, ".", "..", absolute, drive-prefixed, or with a ".." component. On Windows also a
// name that Windows would not write as that file: a ":" anywhere, a device name (NUL, CON,
// COM1, ...), a part ending in a dot or a blank, or a character Windows refuses in names.
std::string UnsafeNameReason(std::string_view name);

}  // namespace JFLFile
