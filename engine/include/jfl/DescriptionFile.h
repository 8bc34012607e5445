// The description file: a plain-text account of an archive's table, with suggested file names
// that set apart the names a case-blind lookup would confuse.
#pragma once

#include <string>
#include <vector>

#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace JFLFile {

// One suggested file name per entry: names that a case-blind bisection probe finds at
// another index get a counter prefix ("0_name").
TStringList UnifyFileNames(const TJFLArchive& archive);
// Writes the description of the archive's table to FileName; always returns true.
bool CreateJFLDescriptionInText(const TJFLArchive& archive, const std::string& FileName);
// Writes the description file when the sinks' options state asks for it.
void DescriptionGenerator(const TJFLArchive& archive, const TJFLSinks& sinks);

}  // namespace JFLFile
