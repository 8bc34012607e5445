// A window's menu bar and its keys on Win32, the archive window's and the folder window's, made
// from the tables both toolkits share (core/ArchiveMenus.h): the menus with View > Names as a
// radio group of the encodings and items with a tick where the table has them, and an
// accelerator for every key the table names (but those the table control takes itself).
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
// The command of the window's menus a WM_COMMAND id stands for; none for ids that are no
// command's.
std::optional<TMenuCommand> CommandOf(const TWindowMenus& menus, WORD id);

// The menu bar, with View > Names offering `encodings` ("" is "As stored").
HMENU CreateMenuBar(const TWindowMenus& menus, const std::vector<std::string>& encodings);
// Puts the radio mark on the Names item at `choice` (its place in the encodings).
void MarkNamesChoice(HMENU menu, std::size_t count, std::size_t choice);
// Ticks the item of the command, or takes its tick away.
void TickItem(HMENU menu, TMenuCommand command, bool ticked);
// Gives the item of the command (one the window names, TMenuItem::Named) `text`, its key after
// it as the table has it, and enables or disables it.
void NameItem(HMENU menu, const TWindowMenus& menus, TMenuCommand command, const std::string& text,
              bool enabled);

// The keys. The caller destroys the table.
HACCEL CreateKeys(const TWindowMenus& menus);
// Whether the key message is one that an edit field takes for itself (Delete, Insert, Space,
// Ctrl+A, Ctrl+Z), so that it goes to the field and not to the table's command when a field has
// the focus.
bool IsEditingKey(const MSG& message);
// Whether it is one that a focused button takes for itself (Space presses it).
bool IsButtonKey(const MSG& message);
// Whether the control with the focus takes the key for itself (an edit field its editing keys,
// a button Space), so that the window's keys leave it alone.
bool FocusTakesKey(const MSG& message);

}  // namespace kelvorn_ui
