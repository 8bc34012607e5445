// The Win32 archive window's menu bar and keys, made from the table both toolkits share: every
// item shows its key, every key reaches its item's command, and every command id leads back to
// its command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveMenu.h"
#include "ArchiveMenus.h"
#include "WindowText.h"

namespace kelvorn_ui {
namespace {

std::vector<TMenuItem> Commands() {
    std::vector<TMenuItem> items;
    for (const TMenu& menu : ArchiveMenus())
        for (const TMenuItem& item : menu.Items)
            if (item.Command != TMenuCommand::Separator &&
                item.Command != TMenuCommand::NamesChoices)
                items.push_back(item);
    for (const TMenuItem& item : ArchiveKeysWithoutItem()) items.push_back(item);
    return items;
}

TEST(ArchiveMenu, EveryItemShowsItsKeyAndEveryKeyRunsItsCommand) {
    HMENU bar = CreateArchiveMenu({"", "CP1251"});
    HACCEL keys = CreateArchiveKeys();
    std::vector<ACCEL> table(static_cast<std::size_t>(::CopyAcceleratorTableW(keys, nullptr, 0)));
    ::CopyAcceleratorTableW(keys, table.data(), static_cast<int>(table.size()));

    for (const TMenuItem& item : Commands()) {
        const WORD id = CommandId(item.Command);
        EXPECT_EQ(CommandOf(id), item.Command) << id;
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
        EXPECT_EQ(found, 1) << ShortcutText(item.Shortcut);
    }
    EXPECT_FALSE(CommandOf(kNamesFirst)) << "a Names item is no command";
    ::DestroyAcceleratorTable(keys);
    ::DestroyMenu(bar);
}

}  // namespace
}  // namespace kelvorn_ui
