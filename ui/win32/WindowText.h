// Text between the engine and the native controls. The engine's strings are bytes in the ANSI
// code page, the controls take UTF-16; the log's line breaks are '\n' for the engine and
// CR LF for an edit control. The archive window's text (names, paths, messages) is UTF-8
// instead, which keeps every character whatever the code page.
#pragma once

#include <string>
#include <string_view>

#include "WindowsHeaders.h"

namespace kelvorn_ui {

std::wstring Widen(std::string_view bytes);
std::string Narrow(std::wstring_view text);
// UTF-8 text to UTF-16 and back (a lone surrogate becomes U+FFFD).
std::wstring WidenUtf8(std::string_view text);
std::string NarrowUtf8(std::wstring_view text);

// The whole text of a control, as the engine's bytes.
std::string ControlText(HWND control);
void SetControlText(HWND control, std::string_view bytes);
// The same in UTF-8.
std::string ControlTextUtf8(HWND control);
void SetControlTextUtf8(HWND control, std::string_view text);

// '\n' to CR LF, and back (a lone CR stays as it is).
std::string WithCrLf(std::string_view text);
std::string WithoutCrLf(std::string_view text);

// The application's title: the program file's name without its extension.
const std::wstring& ApplicationTitle();

}  // namespace kelvorn_ui
