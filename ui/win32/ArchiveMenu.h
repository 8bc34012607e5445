// The archive window's menu bar and its keys on Win32, made from the table both toolkits share
// (core/ArchiveMenus.h): Archive, Edit, View (Names, a radio group of the encodings) and Help,
// with an accelerator for every key the table names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ArchiveMenus.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

// WM_COMMAND ids: a command's is kFirstCommand + its place in TMenuCommand; the Names items are
// kNamesFirst + their place in the encodings.
constexpr WORD kFirstCommand = 200;
constexpr WORD kNamesFirst = 300;
constexpr WORD CommandId(TMenuCommand command) {
    return static_cast<WORD>(kFirstCommand + static_cast<WORD>(command));
}
// The command a WM_COMMAND id stands for; none for ids that are no command's.
std::optional<TMenuCommand> CommandOf(WORD id);

// The menu bar, with View > Names offering `encodings` ("" is "As stored").
HMENU CreateArchiveMenu(const std::vector<std::string>& encodings);
// Puts the radio mark on the Names item at `choice` (its place in the encodings).
void MarkNamesChoice(HMENU menu, std::size_t count, std::size_t choice);

// The keys. The caller destroys the table.
HACCEL CreateArchiveKeys();
// Whether the key message is one that an edit field takes for itself (Delete, Insert, Space,
// Ctrl+A), so that it goes to the field and not to the table's command when a field has the
// focus.
bool IsEditingKey(const MSG& message);
// Whether it is one that a focused button takes for itself (Space presses it).
bool IsButtonKey(const MSG& message);

}  // namespace kelvorn_ui
