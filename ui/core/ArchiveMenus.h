// The archive window's menu bar and keys, the same on both toolkits: each view builds its menus
// from this table and hands an item's command to TArchiveWindow::Run, which asks the view for
// what only the toolkit can do (the table's own name editor, the options dialog, About).
#pragma once

#include <string>
#include <vector>

namespace kelvorn_ui {

enum class TMenuCommand {
    Separator,  // a line between items
    OpenArchive,
    ExtractSelected,
    ExtractAll,
    CheckArchive,
    CloseWindow,
    AddFiles,
    ReplaceSelected,
    RenameMember,
    DeleteMembers,
    OpenWithProgram,
    ShowOptions,
    NamesChoices,  // View > Names: a radio item per NameEncodingChoices()
    AboutKelvorn,
    FocusFilter,  // keys without a menu item
    SelectAll,
};

enum class TKeyName { None, Letter, F2, F9, Insert, Delete, Enter };

struct TShortcut {
    TKeyName Key = TKeyName::None;
    char Letter = 0;  // 'A' to 'Z', with TKeyName::Letter
    bool Control = false;
    bool Shift = false;
};

struct TMenuItem {
    TMenuCommand Command;
    const char* Text;  // "&" before the access key; null for a separator
    TShortcut Shortcut;
};

struct TMenu {
    const char* Title;
    std::vector<TMenuItem> Items;
};

// The encodings View > Names offers: "" (as stored) first, then each one this system converts.
std::vector<std::string> NameEncodingChoices();
// "As stored" for "", else the encoding itself: the menu item's text.
std::string NamesChoiceLabel(const std::string& encoding);

// Archive, Edit, View and Help, in that order.
const std::vector<TMenu>& ArchiveMenus();
// Ctrl+F (to the filter) and Ctrl+A (every row shown): keys no menu item names.
const std::vector<TMenuItem>& ArchiveKeysWithoutItem();
// The key as a menu shows it beside its item: "Ctrl+O", "F9", "Insert", "Del", "Shift+Enter";
// "" for none.
std::string ShortcutText(const TShortcut& shortcut);

}  // namespace kelvorn_ui
