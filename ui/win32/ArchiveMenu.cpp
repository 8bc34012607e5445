/*
 * Turns the shared menu tables into a Win32 menu bar and an accelerator table, and maps WM_COMMAND
 * ids back to commands. Menu items and keys carry the same CommandId, so a click and a key press
 * reach CommandOf alike. Names items have ids of their own, counted from kNamesFirst. Later
 * changes find an item by its id through the bar, whichever popup holds it. The key tests at the
 * end tell whether the focused control wants a key for itself.
 */
#include "ArchiveMenu.h"

#include <commctrl.h>

#include "WindowText.h"

namespace kelvorn_ui {

namespace {

bool IsOfClass(HWND control, const wchar_t* windowClass) {
    // The buffer starts zeroed, so when the call fails, as for a null window, the name stays empty
    // and matches no control class. Longer names are cut to 15 characters, which "Edit" and
    // "Button" fit.
    wchar_t name[16] = {};
    ::GetClassNameW(control, name, 16);
    return ::lstrcmpiW(name, windowClass) == 0;
}

// The item's text as the menu shows it: its key after a tab.
std::wstring ItemText(const TMenuItem& item, const std::string& text) {
    const std::string key = ShortcutText(item.Shortcut);
    return WidenUtf8(key.empty() ? text : text + "\t" + key);
}
std::wstring ItemText(const TMenuItem& item) {
    return ItemText(item, item.Text);
}

// The id carries the place in the list: the third encoding gets 302. MarkNamesChoice counts the
// same way, so both need the encodings in one order.
HMENU NamesMenu(const std::vector<std::string>& encodings) {
    HMENU names = ::CreatePopupMenu();
    for (std::size_t k = 0; k < encodings.size(); ++k)
        ::AppendMenuW(names, MF_STRING, kNamesFirst + k,
                      WidenUtf8(NamesChoiceLabel(encodings[k])).c_str());
    return names;
}

WORD VirtualKey(const TShortcut& shortcut) {
    switch (shortcut.Key) {
        case TKeyName::Letter:
            return static_cast<WORD>(shortcut.Letter);  // 'A' to 'Z' are their own keys
        case TKeyName::F2:
            return VK_F2;
        case TKeyName::F9:
            return VK_F9;
        case TKeyName::Insert:
            return VK_INSERT;
        case TKeyName::Delete:
            return VK_DELETE;
        case TKeyName::Enter:
            return VK_RETURN;
        case TKeyName::Space:
            return VK_SPACE;
        case TKeyName::None:
            break;
    }
    return 0;
}

void AddKey(std::vector<ACCEL>& keys, const TMenuItem& item) {
    // TableKey entries stay out, or the accelerator would take the key before the table control
    // saw it.
    if (item.Shortcut.Key == TKeyName::None || item.Shortcut.TableKey) return;
    // FVIRTKEY makes Windows compare key codes; without it the value would be read as a character
    // and FCONTROL and FSHIFT would not apply.
    const BYTE flags = static_cast<BYTE>(FVIRTKEY | (item.Shortcut.Control ? FCONTROL : 0) |
                                         (item.Shortcut.Shift ? FSHIFT : 0));
    keys.push_back({flags, VirtualKey(item.Shortcut), CommandId(item.Command)});
}

}  // namespace

// Separator and NamesChoices are enum values too and so have ids by the formula, but they stand
// for no command and are passed over.
std::optional<TMenuCommand> CommandOf(const TWindowMenus& menus, WORD id) {
    // Whatever the table holds, in whatever order the commands come.
    const auto named = [id](const TMenuItem& item) {
        return item.Command != TMenuCommand::Separator &&
               item.Command != TMenuCommand::NamesChoices && CommandId(item.Command) == id;
    };
    for (const TMenu& menu : menus.Menus)
        for (const TMenuItem& item : menu.Items)
            if (named(item)) return item.Command;
    // Keys without an item send WM_COMMAND ids as well, so they have to be found here.
    for (const TMenuItem& item : menus.KeysWithoutItem)
        if (named(item)) return item.Command;
    return std::nullopt;
}

HMENU CreateMenuBar(const TWindowMenus& menus, const std::vector<std::string>& encodings) {
    HMENU bar = ::CreateMenu();
    for (const TMenu& menu : menus.Menus) {
        // Each popup, the Names one included, belongs to the menu it is appended to, so destroying
        // the bar destroys them all. Items marked Named start greyed until NameItem sets their
        // text and state.
        HMENU popup = ::CreatePopupMenu();
        for (const TMenuItem& item : menu.Items) {
            if (item.Command == TMenuCommand::Separator)
                ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else if (item.Command == TMenuCommand::NamesChoices)
                ::AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(NamesMenu(encodings)),
                              WidenUtf8(item.Text).c_str());
            else
                ::AppendMenuW(popup, MF_STRING | (item.Named ? MF_GRAYED : 0),
                              CommandId(item.Command), ItemText(item).c_str());
        }
        ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                      WidenUtf8(menu.Title).c_str());
    }
    return bar;
}

void MarkNamesChoice(HMENU menu, std::size_t count, std::size_t choice) {
    // With no items the last id would come before the first. With 5 items and choice 2, the range
    // is 300 to 304 and the mark goes to 302, leaving the others.
    if (count == 0) return;
    ::CheckMenuRadioItem(menu, kNamesFirst, static_cast<UINT>(kNamesFirst + count - 1),
                         static_cast<UINT>(kNamesFirst + choice), MF_BYCOMMAND);
}

void TickItem(HMENU menu, TMenuCommand command, bool ticked) {
    ::CheckMenuItem(menu, CommandId(command), MF_BYCOMMAND | (ticked ? MF_CHECKED : MF_UNCHECKED));
}

void NameItem(HMENU menu, const TWindowMenus& menus, TMenuCommand command, const std::string& text,
              bool enabled) {
    for (const TMenu& m : menus.Menus)
        for (const TMenuItem& item : m.Items) {
            if (item.Command != command) continue;
            // Setting the string replaces the whole text, key included, so the key is added again.
            std::wstring wide = ItemText(item, text);
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STRING | MIIM_STATE;
            info.dwTypeData = wide.data();
            // The state is written whole, so a tick on the item goes away with it; tick it after
            // naming it.
            info.fState = enabled ? MFS_ENABLED : MFS_DISABLED;
            ::SetMenuItemInfoW(menu, CommandId(command), FALSE, &info);
            return;
        }
}

HACCEL CreateKeys(const TWindowMenus& menus) {
    std::vector<ACCEL> keys;
    for (const TMenu& menu : menus.Menus)
        for (const TMenuItem& item : menu.Items) AddKey(keys, item);
    for (const TMenuItem& item : menus.KeysWithoutItem) AddKey(keys, item);
    return ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

bool IsEditingKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    // A negative value means that Ctrl was down when this message was queued. Shift is not looked
    // at, so Shift+Insert counts as Insert, while Ctrl+Insert is left to the window's keys.
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    switch (message.wParam) {
        case VK_DELETE:
        case VK_INSERT:
        case VK_SPACE:
            return !control;
        case 'A':
        case 'Z':
            return control;
        default:
            return false;
    }
}

bool IsButtonKey(const MSG& message) {
    return message.message == WM_KEYDOWN && message.wParam == VK_SPACE;
}

bool FocusTakesKey(const MSG& message) {
    const HWND focus = ::GetFocus();
    return (IsOfClass(focus, WC_EDITW) && IsEditingKey(message)) ||
           (IsOfClass(focus, WC_BUTTONW) && IsButtonKey(message));
}

}  // namespace kelvorn_ui
