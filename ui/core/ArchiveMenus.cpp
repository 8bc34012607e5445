/*
 * Holds the menu and key tables of both windows, the list of name encodings and the text of
 * shortcuts. The tables are function-local statics, built on the first call and kept until the
 * program ends. TWindowMenus carries only references to them, so callers may keep or copy it
 * freely, but a table built as a plain local would leave it dangling. Entries are filled by
 * position, so the order of the fields in TShortcut and TMenuItem matters to every row.
 */
#include "ArchiveMenus.h"

#include <algorithm>

#include "jfl/NameEncoding.h"

namespace kelvorn_ui {

namespace {

// The values are Key, Letter, Control and Shift in that order; TableKey stays false.
constexpr TShortcut Control(char letter) {
    return {TKeyName::Letter, letter, true, false};
}
constexpr TShortcut ControlShift(char letter) {
    return {TKeyName::Letter, letter, true, true};
}
constexpr TShortcut Plain(TKeyName key) {
    return {key, 0, false, false};
}
// Text is null here, so code that walks a menu has to test Command before it uses the text.
const TMenuItem kSeparator{TMenuCommand::Separator, nullptr, {}};
// An item whose text the window names as it goes.
constexpr TMenuItem Named(TMenuCommand command, const char* text, TShortcut shortcut) {
    // The false is Ticked, which has to be given in order to reach Named after it.
    return {command, text, shortcut, false, true};
}

// Both windows' keys without an item.
const std::vector<TMenuItem>& KeysWithoutItem() {
    // One list serves both windows: the folder window returns it as it is, the archive window
    // extends a copy.
    static const std::vector<TMenuItem> keys{
        {TMenuCommand::FocusFilter, nullptr, Control('F')},
        {TMenuCommand::SelectAll, nullptr, Control('A')},
    };
    return keys;
}

}  // namespace

std::vector<std::string> NameEncodingChoices() {
    static const char* const kOffered[] = {
        "UTF-8",      "CP1250",     "CP1251",     "CP1252",     "CP1253", "CP1254",
        "CP1255",     "CP1256",     "CP1257",     "CP1258",     "CP866",  "Shift_JIS",
        "GBK",        "GB18030",    "CP949",      "Big5",       "KOI8-R", "KOI8-U",
        "ISO-8859-1", "ISO-8859-2", "ISO-8859-5", "ISO-8859-15"};
    // The empty string comes first and stands for names as stored.
    std::vector<std::string> choices{""};
    for (const char* name : kOffered) {
        const std::string canonical = JFLFile::CanonicalNameEncoding(name);
        // An empty result drops the name from the list. Two offered names with the same canonical
        // form give one choice, at the place of the first.
        if (!canonical.empty() &&
            std::find(choices.begin(), choices.end(), canonical) == choices.end())
            choices.push_back(canonical);
    }
    return choices;
}

std::string NamesChoiceLabel(const std::string& encoding) {
    return encoding.empty() ? "As stored" : encoding;
}

TWindowMenus ArchiveWindowMenus() {
    static const std::vector<TMenu> menus{
        {"&Archive",
         {{TMenuCommand::OpenArchive, "&Open...", Control('O')},
          {TMenuCommand::ExtractSelected, "&Extract selected...", Control('E')},
          {TMenuCommand::ExtractAll, "Extract &all...", {}},
          kSeparator,
          {TMenuCommand::CheckArchive, "&Check", Plain(TKeyName::F9)},
          kSeparator,
          {TMenuCommand::CloseWindow, "Close &window", Control('W')}}},
        {"&Edit",
         {Named(TMenuCommand::UndoChange, "&Undo", Control('Z')),
          Named(TMenuCommand::RedoChange, "&Redo", Control('Y')),
          {TMenuCommand::ShowHistory, "&History...", {}},
          kSeparator,
          {TMenuCommand::AddFiles, "&Add files...", Plain(TKeyName::Insert)},
          {TMenuCommand::ReplaceSelected, "Re&place selected with file...", Control('R')},
          {TMenuCommand::RenameMember, "&Rename", Plain(TKeyName::F2)},
          {TMenuCommand::DeleteMembers, "&Delete", Plain(TKeyName::Delete)},
          kSeparator,
          {TMenuCommand::OpenWithProgram,
           "Open with default &program",
           {TKeyName::Enter, 0, false, true}},
          kSeparator,
          {TMenuCommand::ShowOptions, "&Options...", {}}}},
        // Space: in the table; a field being typed into and a focused button take it themselves.
        {"&View",
         {{TMenuCommand::NamesChoices, "&Names", {}},
          kSeparator,
          {TMenuCommand::PlayOrStop, "&Play/Stop sound", Plain(TKeyName::Space)}}},
        {"&Help", {{TMenuCommand::AboutKelvorn, "&About Kelvorn", {}}}},
    };
    // Redo's other key, as the desktops of Linux have it.
    static const std::vector<TMenuItem> keys = [] {
        // A copy, because a key added to the shared list would appear in the folder window too.
        std::vector<TMenuItem> k = KeysWithoutItem();
#ifndef _WIN32
        // Redo then has two keys: Ctrl+Y from its menu item and this one from the list.
        k.push_back({TMenuCommand::RedoChange, nullptr, ControlShift('Z')});
#endif
        return k;
    }();
    // Both are statics of this function, so the references outlive the call.
    return {menus, keys};
}

TWindowMenus FolderWindowMenus() {
    // In the rows below, a fifth value in a shortcut is TableKey, as for Enter, and a value after
    // the shortcut is Ticked, as for Duplicates.
    static const std::vector<TMenu> menus{
        {"&Folder",
         {{TMenuCommand::OpenFolder, "&Open folder...", ControlShift('O')},
          {TMenuCommand::OpenMemberArchive,
           "Open in &archive window",
           {TKeyName::Enter, 0, false, false, true}},
          kSeparator,
          {TMenuCommand::ExtractSelected, "&Extract selected...", Control('E')},
          {TMenuCommand::ExtractAll, "Extract &all...", {}},
          kSeparator,
          {TMenuCommand::FindInMembers, "&Find in members...", ControlShift('F')},
          {TMenuCommand::CheckArchive, "&Check", Plain(TKeyName::F9)},
          kSeparator,
          {TMenuCommand::CloseWindow, "Close &window", Control('W')}}},
        {"&View",
         {{TMenuCommand::NamesChoices, "&Names", {}},
          {TMenuCommand::DuplicatesOnly, "&Duplicates", {}, true},
          kSeparator,
          {TMenuCommand::PlayOrStop, "&Play/Stop sound", Plain(TKeyName::Space)}}},
        {"&Help", {{TMenuCommand::AboutKelvorn, "&About Kelvorn", {}}}},
    };
    return {menus, KeysWithoutItem()};
}

std::string ShortcutText(const TShortcut& shortcut) {
    // Modifiers are put in front in a fixed order, so ControlShift('F') gives "Ctrl+Shift+F".
    // TableKey is not looked at: a key the table takes itself is still shown, as "Enter".
    std::string text = shortcut.Control ? "Ctrl+" : "";
    if (shortcut.Shift) text += "Shift+";
    switch (shortcut.Key) {
        case TKeyName::None:
            // Returns a bare empty string rather than `text`, so modifiers without a key show
            // nothing.
            return "";
        case TKeyName::Letter:
            return text + shortcut.Letter;
        case TKeyName::F2:
            return text + "F2";
        case TKeyName::F9:
            return text + "F9";
        case TKeyName::Insert:
            return text + "Insert";
        case TKeyName::Delete:
            return text + "Del";
        case TKeyName::Enter:
            return text + "Enter";
        case TKeyName::Space:
            return text + "Space";
    }
    // Reached only by a value outside the enumeration. A name added to TKeyName needs its own case
    // above, or its items show no key.
    return "";
}

}  // namespace kelvorn_ui
