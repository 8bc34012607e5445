#include "Paths.h"

#include "FileServices.h"

#ifdef _WIN32
#include "WindowsApi.h"
#endif

namespace JFLFile {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kFileNameCuts = "\\/:";
#else
constexpr std::string_view kSeparators = "/";
constexpr std::string_view kFileNameCuts = "/";
#endif

bool IsSeparator(char c) {
    return kSeparators.find(c) != std::string_view::npos;
}

#ifdef _WIN32
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows opens a device for these names in any directory, whatever follows them after a
// "." or blanks: NUL.txt is the null device, not a file.
bool IsDeviceName(std::string_view component) {
    const std::size_t stem = component.find_first_of(". ");
    std::string s;
    for (char c : component.substr(0, stem)) s.push_back(Upper(c));
    if (s == "CON" || s == "PRN" || s == "AUX" || s == "NUL" || s == "CONIN$" || s == "CONOUT$")
        return true;
    // COM1 to COM9 and LPT1 to LPT9, and the superscript digits 1, 2 and 3 of the ANSI page.
    if (s.size() != 4 || (s.compare(0, 3, "COM") != 0 && s.compare(0, 3, "LPT") != 0)) return false;
    const auto d = static_cast<unsigned char>(s[3]);
    return (d >= '0' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
}

// Why a name cannot be a file of its own on Windows ("" when it can).
std::string WindowsNameReason(std::string_view name) {
    for (unsigned char c : name) {
        if (c == ':') return "\":\" in a name";  // a drive or a stream, never a file here
        if (c < 0x20 ||
            std::string_view("<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return "character not allowed in a Windows name";
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view component = name.substr(start, end - start);
        if (IsDeviceName(component)) return "device name";
        // Windows drops trailing dots and blanks: "a.txt." would be written as "a.txt".
        if (!component.empty() && (component.back() == '.' || component.back() == ' ') &&
            component != "." && component != "..")
            return "trailing dot or blank";
        start = end + 1;
    }
    return "";
}
#endif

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

std::string FileNameKey(std::string_view name) {
    std::string key(name);
#ifdef _WIN32
    for (char& c : key)
        if (c == '/') c = '\\';
    // The code page's letters too: "\xE9" and "\xC9" name one file.
    if (!key.empty()) ::CharUpperBuffA(key.data(), static_cast<DWORD>(key.size()));
#endif
    return key;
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
#ifdef _WIN32
    return WindowsNameReason(name);
#else
    return "";
#endif
}

}  // namespace JFLFile
