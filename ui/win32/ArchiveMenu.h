// The archive window's menu bar and its keys: Archive, Edit, View (Names, a radio group of the
// encodings) and Help, with an accelerator for every key the menu names and for Ctrl+F and
// Ctrl+A.
#pragma once

#include <string>
#include <vector>

#include "WindowsHeaders.h"

namespace kelvorn_ui {

// The menu's commands (WM_COMMAND ids). The Names items are kNamesFirst + their place in
// NameEncodingChoices().
enum TArchiveCommand : WORD {
    kOpenArchive = 200,
    kExtractSelected,
    kExtractAll,
    kCheckArchive,
    kCloseWindow,
    kAddFiles,
    kReplaceSelected,
    kRenameMember,
    kDeleteMembers,
    kOpenWithProgram,
    kShowOptions,
    kAboutKelvorn,
    kFocusFilter,  // Ctrl+F: no menu item
    kSelectAll,    // Ctrl+A: no menu item
    kNamesFirst = 300,
};

// The menu bar, with View > Names offering `encodings` ("" is "As stored").
HMENU CreateArchiveMenu(const std::vector<std::string>& encodings);
// Puts the radio mark on the Names item at `choice` (its place in the encodings).
void MarkNamesChoice(HMENU menu, std::size_t count, std::size_t choice);

// The keys. The caller destroys the table.
HACCEL CreateArchiveKeys();
// Whether the key message is one that an edit field takes for itself (Delete, Insert, Ctrl+A),
// so that it goes to the field and not to the table's command when a field has the focus.
bool IsEditingKey(const MSG& message);

}  // namespace kelvorn_ui
