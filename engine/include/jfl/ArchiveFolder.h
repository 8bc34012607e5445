// The archives of a game: every .jfl file in a folder and in the folders below it, as the
// commands and the folder window that work on a whole game take them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace JFLFile {

struct TJFLFolderArchive {
    std::string Path;      // the folder's path and Relative joined
    std::string Relative;  // below the folder, parts joined with the platform's separator
};

// An archive (or a folder below) that could not be read, and why, for people.
struct TJFLUnreadable {
    std::string Archive;  // relative to the folder searched
    std::string Error;
};

struct TJFLFolderArchives {
    std::vector<TJFLFolderArchive> Archives;
    std::vector<TJFLUnreadable> Unlisted;  // folders below that could not be listed
};

// Whether a file name is an archive's: it ends in ".jfl", letters in any case.
bool IsJFLFileName(std::string_view name);

// Every archive under `folder`: each folder's entries in the order the file system delivers
// them, a folder's archives where the folder comes. A symbolic link to a folder is not followed
// (the tree holds nothing twice and no link leads out of it); a link to a file is read as the
// file. Raises EJFLError when `folder` does not exist, is not a folder or cannot be listed; a
// folder below that cannot be listed goes to Unlisted and the walk goes on.
TJFLFolderArchives FindJFLArchives(const std::string& folder);

}  // namespace JFLFile
