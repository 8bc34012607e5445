// Text between the engine and the widgets. The engine's strings are bytes in the platform's
// 8-bit encoding (UTF-8 off Windows, the ANSI code page on Windows), and a stored member name
// may be any bytes at all. The widgets need Unicode, so bytes that are not valid text are
// carried as the lone surrogates U+DC80..U+DCFF and turned back into the same bytes on the
// way out: a name shown in the log pane is saved, or typed back into a path field, unchanged.
// The line and paragraph separators (U+2028, U+2029) are carried the same way, so that a
// name never breaks a line of the log pane.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kelvorn_ui {

QString FromEngineText(std::string_view bytes);
std::string ToEngineText(const QString& text);

}  // namespace kelvorn_ui
