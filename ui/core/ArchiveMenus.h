// The menu bars and keys of the archive window and of the folder window, the same on both
// toolkits: each view builds its menus from its window's table and hands an item's command to
// the window's Run (TMenuTarget), which asks the view for what only the toolkit can do (the
// table's own name editor, the options dialog, About, the find dialog).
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
    UndoChange,  // its text names the change (TArchiveView::SetMenuItem)
    RedoChange,
    ShowHistory,
    OpenWithProgram,
    ShowOptions,
    NamesChoices,  // View > Names: a radio item per NameEncodingChoices()
    PlayOrStop,    // the sound previewed
    AboutKelvorn,
    FocusFilter,  // keys without a menu item
    SelectAll,
    // The folder window's own.
    OpenFolder,
    OpenMemberArchive,  // Enter on a row: the member in its archive's window
    FindInMembers,
    DuplicatesOnly,  // View > Duplicates, an item with a tick
};

enum class TKeyName { None, Letter, F2, F9, Insert, Delete, Enter, Space };

struct TShortcut {
    TKeyName Key = TKeyName::None;
    char Letter = 0;  // 'A' to 'Z', with TKeyName::Letter
    bool Control = false;
    bool Shift = false;
    // The table takes the key itself (Enter on a row, which in a text field means something
    // else): the menu shows it beside the item, but it is no key of the window's.
    bool TableKey = false;
};

struct TMenuItem {
    TMenuCommand Command;
    const char* Text;  // "&" before the access key; null for a separator
    TShortcut Shortcut;
    bool Ticked = false;  // an item with a tick, which the window sets (TFolderView)
    // An item whose text and whether it can be chosen the window sets as it goes
    // (TArchiveView::SetMenuItem); built disabled, with Text.
    bool Named = false;
};

struct TMenu {
    const char* Title;
    std::vector<TMenuItem> Items;
};

// The encodings View > Names offers: "" (as stored) first, then each one this system converts.
std::vector<std::string> NameEncodingChoices();
// "As stored" for "", else the encoding itself: the menu item's text.
std::string NamesChoiceLabel(const std::string& encoding);

// What a window's menus call.
class TMenuTarget {
  public:
    virtual ~TMenuTarget() = default;
    // A menu item or its key.
    virtual void Run(TMenuCommand command) = 0;
    // A View > Names item.
    virtual void SetNames(const std::string& encoding) = 0;
};

// A window's menus: the menu bar, and the keys no menu item names.
struct TWindowMenus {
    const std::vector<TMenu>& Menus;
    const std::vector<TMenuItem>& KeysWithoutItem;
};
// The archive window's: Archive, Edit, View and Help; Ctrl+F (to the filter), Ctrl+A (every
// row shown), and on Linux Ctrl+Shift+Z for Redo as well as Ctrl+Y.
TWindowMenus ArchiveWindowMenus();
// The folder window's: Folder, View (Names, Duplicates, Play/Stop sound) and Help; Ctrl+F and
// Ctrl+A.
TWindowMenus FolderWindowMenus();
// The key as a menu shows it beside its item: "Ctrl+O", "F9", "Insert", "Del", "Shift+Enter",
// "Space"; "" for none.
std::string ShortcutText(const TShortcut& shortcut);

}  // namespace kelvorn_ui
