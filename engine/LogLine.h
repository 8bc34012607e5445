// Building the engine's log lines and messages. Numbers are plain decimal of the signed value.
// Nothing is formatted when no log pane is listening.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Reporting.h"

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

// What an unpack found wrong, as unpack and list both say it: "the data of 1 member ends
// early (a)", "the data of 2 members end early (a, b)"; "1 entry was skipped for an unsafe
// name (0:x)" (`would` false) or "... would be skipped ..." (true).
inline std::string EndsEarlyText(const std::vector<std::string>& names) {
    return Concat("the data of ",
                  Plural(static_cast<std::int64_t>(names.size()), "member ends", "members end"),
                  " early (", NameList(names), ")");
}
inline std::string SkippedText(const std::vector<std::string>& entries, bool would) {
    const bool one = entries.size() == 1;
    return Concat(entries.size(),
                  would ? (one ? " entry would be" : " entries would be")
                        : (one ? " entry was" : " entries were"),
                  " skipped for an unsafe name (", NameList(entries), ")");
}

// Appends one line to the sinks' log pane (nothing is formatted when none listens).
template <class... Parts>
void Log(const TJFLSinks& sinks, const Parts&... parts) {
    if (sinks.Log) sinks.Log->Append(Concat(parts...));
}

}  // namespace JFLFile
