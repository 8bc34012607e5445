/*
 * Joins and takes apart paths as text, and gives the reason to refuse a name that is empty or
 * absolute, has a drive prefix, or holds a "." or ".." component. UnsafeNameReason gets its
 * components from SplitComponents and asks the platform layer last; an empty reason means that no
 * check objected. Names are split at kPathSeparators, while kFileNameCuts decides where the file
 * name of a path starts.
 */
#include "jfl/Paths.h"

#include "Platform.h"

namespace JFLFile {

namespace {

bool IsSeparator(char c) {
    return kPathSeparators.find(c) != std::string_view::npos;
}

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string s;
    s.reserve(dir.size() + 1 + name.size());
    s.append(dir);
    s.push_back(PathDelim);
    s.append(name);
    return s;
}

std::string ExtractFileName(std::string_view path) {
    const std::size_t cut = path.find_last_of(kFileNameCuts);
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The parts are views into name, which must outlive them. Each separator adds a part, so "a//b"
// gives "a", "" and "b", and an empty name gives one empty part.
std::vector<std::string_view> SplitComponents(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        parts.push_back(name.substr(start, end - start));
        if (end == name.size()) return parts;
        start = end + 1;
    }
}

std::string ExtractFileDir(std::string_view path) {
    const std::size_t cut = path.find_last_of(kFileNameCuts);
    if (cut == std::string_view::npos) return ".";
    // The cut character is passed along, so a file directly in the root gives the root and not an
    // empty path.
    return std::string(SearchFolder(path.substr(0, cut + 1)));
}

std::string ArchiveBaseName(std::string_view archivePath) {
    const std::string name = ExtractFileName(archivePath);
    // Cuts at the first dot, not the last: "a.b.c" gives "a".
    return name.substr(0, name.find('.'));
}

std::string UnsafeNameReason(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name == ".") return "the name \".\"";
    if (name == "..") return "the name \"..\"";
    if (IsSeparator(name.front())) return "absolute path";
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return "drive prefix";
    const std::vector<std::string_view> components = SplitComponents(name);
    for (std::size_t i = 0; i < components.size(); ++i) {
        // "." and empty components name the same file as a shorter name would ("./a" is "a"),
        // so one entry could silently overwrite another.
        if (components[i] == "..") return "\"..\" component";
        if (components[i] == ".") return "\".\" component";
        // An empty last component is let through, so "a/" passes here and "a//b" does not.
        if (components[i].empty() && i + 1 < components.size()) return "empty component";
    }
    return platform::SystemNameReason(name);
}

}  // namespace JFLFile
