/*
 * Converts text between byte strings and UTF-16, and reads and writes the text of controls with
 * it. The public functions choose the code page, CP_ACP or CP_UTF8, and pass the work to one pair
 * of helpers. Line breaks are not touched by these conversions; a caller applies WithCrLf or
 * WithoutCrLf itself.
 */
#include "WindowText.h"

#include <vector>

namespace kelvorn_ui {

namespace {

// The first call only measures, the second fills the string. The length is passed explicitly, so
// no terminator is counted and embedded nulls survive. Empty input returns early because the API
// treats length 0 as an error.
std::wstring ToWide(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                        nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// Measures and then fills, as ToWide does. The last two arguments must stay null, since the API
// rejects them for CP_UTF8; in the ANSI code page a character it lacks becomes the system's
// default character.
std::string FromWide(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::wstring WholeText(HWND control) {
    // The reported length can exceed the real one, so the string is built from the count actually
    // copied. The extra element holds the terminator.
    const int length = ::GetWindowTextLengthW(control);
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    const int got = ::GetWindowTextW(control, text.data(), length + 1);
    return std::wstring(text.data(), static_cast<std::size_t>(got));
}

}  // namespace

std::wstring Widen(std::string_view bytes) {
    return ToWide(CP_ACP, bytes);
}

std::string Narrow(std::wstring_view text) {
    return FromWide(CP_ACP, text);
}

std::wstring WidenUtf8(std::string_view text) {
    return ToWide(CP_UTF8, text);
}

std::string NarrowUtf8(std::wstring_view text) {
    return FromWide(CP_UTF8, text);
}

std::string ControlText(HWND control) {
    return Narrow(WholeText(control));
}

void SetControlText(HWND control, std::string_view bytes) {
    ::SetWindowTextW(control, Widen(bytes).c_str());
}

std::string ControlTextUtf8(HWND control) {
    return NarrowUtf8(WholeText(control));
}

void SetControlTextUtf8(HWND control, std::string_view text) {
    ::SetWindowTextW(control, WidenUtf8(text).c_str());
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Expects bare '\n' breaks: "a\nb" becomes "a\r\nb", but a break that is already CR LF
        // would gain a second CR.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string WithoutCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

const std::wstring& ApplicationTitle() {
    static const std::wstring title = [] {
        wchar_t path[MAX_PATH];
        const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring name(path, n);
        // With no separator, npos + 1 wraps to 0 and the whole name is kept. Only the last
        // extension goes: "C:\Apps\tool.v2.exe" gives "tool.v2".
        name = name.substr(name.find_last_of(L"\\/") + 1);
        return name.substr(0, name.rfind(L'.'));
    }();
    return title;
}

}  // namespace kelvorn_ui
