#include "Paths.h"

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

std::string ArchiveBaseName(std::string_view archivePath) {
    const std::string name = ExtractFileName(archivePath);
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
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        // "." and empty components name the same file as a shorter name would ("./a" is "a"),
        // so one entry could silently overwrite another.
        const std::string_view component = name.substr(start, end - start);
        if (component == "..") return "\"..\" component";
        if (component == ".") return "\".\" component";
        if (component.empty() && end < name.size()) return "empty component";
        start = end + 1;
    }
    return platform::SystemNameReason(name);
}

}  // namespace JFLFile
