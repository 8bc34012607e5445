// Building messages: parts joined, numbers as plain decimal of the signed value, names quoted,
// counts with their noun, lists of names kept short.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace JFLFile {

namespace detail {
inline void AppendPart(std::string& s, std::string_view part) {
    s.append(part);
}
inline void AppendPart(std::string& s, const char* part) {
    s.append(part);
}
inline void AppendPart(std::string& s, const std::string& part) {
    s.append(part);
}
template <class N, class = std::enable_if_t<std::is_integral_v<N>>>
void AppendPart(std::string& s, N n) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    s.append(digits, r.ptr);
}
}  // namespace detail

// The parts joined with nothing between them.
template <class... Parts>
std::string Concat(const Parts&... parts) {
    std::string s;
    (detail::AppendPart(s, parts), ...);
    return s;
}

// The text in double quotes, as messages name files and members.
inline std::string Quoted(std::string_view s) {
    return Concat("\"", s, "\"");
}

// "1 entry", "2 entries".
inline std::string Plural(std::int64_t n, std::string_view one, std::string_view many) {
    return Concat(n, " ", n == 1 ? one : many);
}

// "a, b, c" for at most a handful of names, then how many more.
inline std::string NameList(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 8;
    std::string s;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) s += (i ? ", " : "") + names[i];
    if (names.size() > kShown) s += Concat(" and ", names.size() - kShown, " more");
    return s;
}

// How findings and messages name an entry: `entry 3 "intro.bmp"`.
inline std::string EntryLabel(std::int32_t index, std::string_view name) {
    return Concat("entry ", index, " \"", name, "\"");
}

}  // namespace JFLFile
