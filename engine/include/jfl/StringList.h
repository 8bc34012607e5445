// The engine's string list: an ordered list of 8-bit strings, equal ones allowed, not sorted
// unless a routine says so. Lists the engine returns belong to the caller.
#pragma once

#include <string>
#include <vector>

namespace JFLFile {

using TStringList = std::vector<std::string>;

}  // namespace JFLFile
