/*
 * Sorts the command line into an encoding for names and one path, then asks the file system
 * whether that path is a folder. Parsing stops at the first mistake and may leave other fields
 * already filled, so Error has to be looked at first.
 */
#include "WindowArguments.h"

#include "jfl/FileServices.h"
#include "jfl/NameEncoding.h"
#include "jfl/System.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;

namespace {

// Whether the path (UTF-8 text, as the windows take paths) names a folder.
bool IsFolder(const std::string& path) {
    // The former setting is put back after the lookup, so the caller's choice of path encoding
    // stays as it was.
    const bool utf8 = JFLFile::platform::Utf8Paths();
    JFLFile::platform::SetUtf8Paths(true);
    const bool folder = JFLFile::DirectoryExists(path);
    JFLFile::platform::SetUtf8Paths(utf8);
    return folder;
}

}  // namespace

TWindowArguments ParseWindowArguments(const std::vector<std::string>& args) {
    TWindowArguments parsed;
    const std::string usage = "usage: kelvorn [--names ENCODING] [ARCHIVE | FOLDER]";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--names" || a.starts_with("--names=")) {
            // The separate form also consumes the next argument; "--names" at the end takes an
            // empty value. Given twice, the later encoding replaces the earlier.
            const std::string value =
                a == "--names" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(8);
            parsed.Names = JFLFile::CanonicalNameEncoding(value);
            if (parsed.Names.empty()) {
                parsed.Error = Concat("Unknown encoding for names: \"", value, "\"\n", usage);
                return parsed;
            }
        } else if (a.starts_with("-") && a.size() > 1 && !parsed.Archive) {
            // A lone "-" counts as a path, and once a path is taken, another dashed argument is
            // reported as one too many instead.
            parsed.Error = Concat("Unknown option \"", a, "\"\n", usage);
            return parsed;
        } else if (!parsed.Archive) {
            parsed.Archive = a;
        } else {
            parsed.Error =
                Concat("One archive or folder at a time: \"", a, "\" is one too many\n", usage);
            return parsed;
        }
    }
    // Folder is still unset here, so the swap empties Archive and at most one of the two holds a
    // path.
    if (parsed.Archive && IsFolder(*parsed.Archive)) parsed.Folder.swap(parsed.Archive);
    return parsed;
}

}  // namespace kelvorn_ui
