// The Win32 windows' menu bars and keys, made from the tables both toolkits share: every item
// shows its key, every key reaches its item's command (but a key the table takes itself, which
// is none of the window's), every command id leads back to its command, and a ticked item takes
// its tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveMenu.h"
#include "ArchiveMenus.h"
#include "WindowText.h"

namespace kelvorn_ui {
namespace {

std::vector<TMenuItem> Commands(const TWindowMenus& menus) {
    std::vector<TMenuItem> items;
    for (const TMenu& menu : menus.Menus)
        for (const TMenuItem& item : menu.Items)
            if (item.Command != TMenuCommand::Separator &&
                item.Command != TMenuCommand::NamesChoices)
                items.push_back(item);
    for (const TMenuItem& item : menus.KeysWithoutItem) items.push_back(item);
    return items;
}

void ItemsShowTheirKeysAndKeysRunTheirCommands(const TWindowMenus& menus) {
    HMENU bar = CreateMenuBar(menus, {"", "CP1251"});
    HACCEL keys = CreateKeys(menus);
    std::vector<ACCEL> table(static_cast<std::size_t>(::CopyAcceleratorTableW(keys, nullptr, 0)));
    ::CopyAcceleratorTableW(keys, table.data(), static_cast<int>(table.size()));

    for (const TMenuItem& item : Commands(menus)) {
        const WORD id = CommandId(item.Command);
        EXPECT_EQ(CommandOf(menus, id), item.Command) << id;
        if (item.Text) {
            wchar_t text[128] = {};
            ASSERT_GT(::GetMenuStringW(bar, id, text, 128, MF_BYCOMMAND), 0) << item.Text;
            const std::string key = ShortcutText(item.Shortcut);
            EXPECT_EQ(NarrowUtf8(text), key.empty() ? item.Text : item.Text + ("\t" + key));
        }
        if (item.Shortcut.Key == TKeyName::None) continue;
        int found = 0;
        for (const ACCEL& a : table)
            if (a.cmd == id) {
                ++found;
                EXPECT_EQ((a.fVirt & FCONTROL) != 0, item.Shortcut.Control) << id;
                EXPECT_EQ((a.fVirt & FSHIFT) != 0, item.Shortcut.Shift) << id;
            }
        EXPECT_EQ(found, item.Shortcut.TableKey ? 0 : 1) << ShortcutText(item.Shortcut);
        if (item.Ticked) {
            TickItem(bar, item.Command, true);
            EXPECT_TRUE(::GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) << item.Text;
            TickItem(bar, item.Command, false);
            EXPECT_FALSE(::GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) << item.Text;
        }
    }
    EXPECT_FALSE(CommandOf(menus, kNamesFirst)) << "a Names item is no command";
    ::DestroyAcceleratorTable(keys);
    ::DestroyMenu(bar);
}

TEST(ArchiveMenu, EveryItemShowsItsKeyAndEveryKeyRunsItsCommand) {
    ItemsShowTheirKeysAndKeysRunTheirCommands(ArchiveWindowMenus());
    ItemsShowTheirKeysAndKeysRunTheirCommands(FolderWindowMenus());
}

}  // namespace
}  // namespace kelvorn_ui
