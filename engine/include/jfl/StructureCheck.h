// The structure check: entries whose data would start past the end of the file.
#pragma once

#include "jfl/JFLArchive.h"

namespace JFLFile {

// "!1 <Offset>><Size> <name>" for each entry whose Offset lies past the end of the file,
// or the single line "+0".
TStringList CheckJFLStructure(TJFLArchive& archive);
}  // namespace JFLFile
