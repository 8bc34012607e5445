/*
 * Converts engine paths to display text through one UTF-8 names object, built on first use and
 * shared by later calls.
 */
#include "WindowPaths.h"

#include "jfl/NameText.h"
#include "jfl/Paths.h"

namespace kelvorn_ui {

std::string ShownPath(const std::string& path) {
    static const JFLFile::TJFLNames utf8("UTF-8");
    return JFLFile::ShowJFLName(path, utf8).Text;
}

std::string ArchiveName(const std::string& path) {
    return ShownPath(JFLFile::ExtractFileName(path));
}

}  // namespace kelvorn_ui
