// Building the engine's log lines. Numbers are plain decimal of the signed value. Nothing is
// formatted when no log pane is listening.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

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

// Appends one line to the log pane.
template <class... Parts>
void Log(const Parts&... parts) {
    if (Memo) Memo->Append(Concat(parts...));
}

}  // namespace JFLFile
