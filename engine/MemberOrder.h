// Packing in a given order: a directory's files arranged as a description file lists them.
#pragma once

#include <string>
#include <vector>

#include "DescriptionReader.h"
#include "jfl/DirectoryListing.h"

namespace JFLFile {

// The full paths of DirPath's files: first those the description names, in its order (a name
// listed twice counts at its first place), then the rest in the directory's enumeration order.
// Raises EJFLError naming every listed name that DirPath lacks; nothing is written.
TStringList OrderJFLMembers(const std::string& DirPath,
                            const std::vector<TJFLDescribedEntry>& Described);

}  // namespace JFLFile
